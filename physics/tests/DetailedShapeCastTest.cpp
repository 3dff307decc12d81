#include "host/kit/kit_world.h"
#include "physics/DetailedShapeCast.h"
#include "physics/PrioritisingHitCollector.h"
#include "physics/QueryLayerFilter.h"
#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr LayerMask kGround = 1;
constexpr LayerMask kWall = 2;

kit::QueryHit HitAt(float fraction, LayerMask layer, kit::BodyId body = 1)
{
    kit::QueryHit hit;
    hit.fraction = fraction;
    hit.word = QueryWordOfLayerMask(layer);
    hit.body = body;
    return hit;
}

TEST(PrioritisingHitCollectorTest, SeventeenHitsKeepTheSixteenNearest)
{
    PhysicsTestModule module;
    PrioritisingHitCollector collector;
    // The farthest hit arrives last, after the collector is full.
    for (int i = 0; i < 16; ++i)
        collector.AddHit(HitAt(0.02f * static_cast<float>((i * 7) % 16 + 1), kGround));
    collector.AddHit(HitAt(0.9f, kGround));
    EXPECT_EQ(collector.Offered(), 17);
    EXPECT_FLOAT_EQ(collector.EarlyOutFraction(), 0.32f);
    // A nearer hit replaces the farthest and lowers the early-out.
    collector.AddHit(HitAt(0.001f, kGround));
    EXPECT_FLOAT_EQ(collector.EarlyOutFraction(), 0.3f);
    ASSERT_EQ(collector.Order(), 16);
    EXPECT_FLOAT_EQ(collector.Hit(0).fraction, 0.001f);
    for (int i = 1; i < 16; ++i)
        EXPECT_FLOAT_EQ(collector.Hit(i).fraction, 0.02f * static_cast<float>(i));
    collector.Reset();
    EXPECT_EQ(collector.Size(), 0);
    EXPECT_EQ(collector.Offered(), 0);
}

TEST(PrioritisingHitCollectorTest, PrimaryLayersOvertakeSecondaryOnes)
{
    PhysicsTestModule module;
    struct Case {
        const char* name;
        kit::QueryHit hits[4];
        int count;
        float expected[3];
        int expectedCount;
    };
    const Case cases[] = {
        // Ground first, then a wall: the ground hits held and later go.
        {"wall after ground", {HitAt(0.1f, kGround), HitAt(0.2f, kGround), HitAt(0.5f, kWall), HitAt(0.6f, kGround)}, 4,
         {0.5f}, 1},
        // Only ground: all of it, nearest first.
        {"ground only", {HitAt(0.4f, kGround), HitAt(0.1f, kGround), HitAt(0.3f, kGround)}, 3, {0.1f, 0.3f, 0.4f}, 3},
    };
    for (const Case& c : cases) {
        PrioritisingHitCollector collector(10);
        collector.groups.words[0] = QueryWordOfLayerMask(kWall);
        collector.groups.words[1] = QueryWordOfLayerMask(kGround);
        collector.groups.count = 2;
        for (int i = 0; i < c.count; ++i)
            collector.AddHit(c.hits[i]);
        ASSERT_EQ(collector.Order(), c.expectedCount) << c.name;
        for (int i = 0; i < c.expectedCount; ++i)
            EXPECT_FLOAT_EQ(collector.Hit(i).fraction, c.expected[i]) << c.name;
    }
    // One group admits only its own layers.
    PrioritisingHitCollector one;
    one.groups.words[0] = QueryWordOfLayerMask(kWall);
    one.groups.count = 1;
    one.AddHit(HitAt(0.1f, kGround));
    EXPECT_EQ(one.Size(), 0);
}

TEST(PrioritisingHitCollectorTest, VerticalLimitAndClosestBodyOrdering)
{
    PhysicsTestModule module;
    PrioritisingHitCollector collector;
    collector.SetVerticalLimit(0.0f, 2.0f);
    kit::QueryHit inside = HitAt(0.0f, kGround);
    inside.position = kit::Vec4(0, 3, 0, 1);  // starts inside a body above the sweep
    collector.AddHit(inside);
    inside.position.y = 1.0f;
    collector.AddHit(inside);
    kit::QueryHit later = HitAt(0.5f, kGround);
    later.position.y = 5.0f;  // only hits at fraction 0 are limited
    collector.AddHit(later);
    EXPECT_EQ(collector.Size(), 2);

    HitPriorityGroups groups;
    groups.closestBodyOnly = 1;
    kit::QueryHit hits[] = {HitAt(0.5f, kGround, 7), HitAt(0.2f, kGround, 3), HitAt(0.3f, kGround, 7),
                            HitAt(0.4f, kGround, 3)};
    ASSERT_EQ(OrderPrioritisedHits(groups, hits, 4), 2);
    EXPECT_EQ(hits[0].body, 3);
    EXPECT_FLOAT_EQ(hits[1].fraction, 0.4f);
}

class DetailedShapeCastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::WorldDesc desc;
        desc.bodyCapacity = 32;
        desc.motionCapacity = 32;
        world = kit::World::Create(desc);
        ASSERT_NE(world, nullptr);
        sphere = kit::ShapeRef::Adopt(kit::MakeSphere(0.25f));
    }
    kit::BodyId Add(kit::Shape* shape, float x, float y, float z, LayerMask layer)
    {
        kit::BodyDesc d;
        d.shape = shape;
        // Bodies of group 0 are judged by their shape's word.
        shape->SetUserData(MakeShapeUserData(0, QueryWordOfLayerMask(layer)));
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        const kit::BodyId body = world->GetWriter().CreateBody(d, true);
        shape->RemoveReference();
        return body;
    }
    DetailedCastRequest Sweep(kit::Vec4 start, kit::Vec4 end, LayerMask primary, LayerMask secondary = 0)
    {
        DetailedCastRequest r;
        r.start = start;
        r.end = end;
        r.shape = sphere.Get();
        r.primaryLayerMask = primary;
        r.secondaryLayerMask = secondary;
        return r;
    }

    PhysicsTestModule module;
    std::unique_ptr<kit::World> world;
    kit::ShapeRef sphere;
    MoverContact contacts[16];
};

TEST_F(DetailedShapeCastTest, BoxEdgeGivesOneContactPerFace)
{
    // A unit box at the origin; the sphere comes down diagonally onto the edge x = 1, y = 1.
    const kit::BodyId box = Add(kit::MakeBox(kit::Vec4(1, 1, 1)), 0, 0, 0, kGround);
    const float d = 0.25f / std::sqrt(2.0f);
    DetailedCastResult result{0, 4, contacts};
    ASSERT_TRUE(DetailedShapeCast(&world->GetReader(),
                                  Sweep(kit::Vec4(3 + d, 3 + d, 0, 1), kit::Vec4(-1 + d, -1 + d, 0, 1), kGround),
                                  &result));
    ASSERT_EQ(result.count, 2);
    EXPECT_EQ(contacts[0].body, box);
    EXPECT_NEAR(contacts[0].distance, contacts[1].distance, 1e-6f);
    EXPECT_NEAR((contacts[0].point - contacts[1].point).Length3(), 0.0f, 1e-6f);
    EXPECT_NEAR(contacts[0].point.x, 1.0f, 0.01f);
    EXPECT_NEAR(contacts[0].point.y, 1.0f, 0.01f);
    EXPECT_NEAR(contacts[0].feature.normal.x, 1.0f, 1e-5f);  // +x face first, then +y
    EXPECT_NEAR(contacts[1].feature.normal.y, 1.0f, 1e-5f);
    // The shape's centre at contact lies on the sweep at the contact's distance.
    EXPECT_NEAR(contacts[0].shapeCentre.x, 1.0f + d, 0.01f);
    // The upward switch drops the +x face.
    DetailedCastRequest upward = Sweep(kit::Vec4(3 + d, 3 + d, 0, 1), kit::Vec4(-1 + d, -1 + d, 0, 1), kGround);
    upward.upward = 1;
    ASSERT_TRUE(DetailedShapeCast(&world->GetReader(), upward, &result));
    ASSERT_EQ(result.count, 1);
    EXPECT_NEAR(contacts[0].feature.normal.y, 1.0f, 1e-5f);
}

TEST_F(DetailedShapeCastTest, CollectorChoiceAndRepeats)
{
    // Ground (a mesh of two identical triangles) below, a wall box beyond it.
    const kit::Vec4 vertices[] = {{-20, 0, -20, 1}, {-20, 0, 40, 1}, {40, 0, -20, 1}};
    const int32_t indices[] = {0, 1, 2, 0, 1, 2};
    Add(kit::MakeMesh(vertices, 3, indices, 2), 0, 0, 0, kGround);
    Add(kit::MakeBox(kit::Vec4(3, 3, 0.5f)), 0, 0, -4, kWall);
    const kit::Vec4 start(-3, 2, 3, 1);
    const kit::Vec4 down(-3, -1, 3, 1);
    // The two triangles touch the same feature at the same distance: one contact.
    DetailedCastResult result{0, 4, contacts};
    ASSERT_TRUE(DetailedShapeCast(&world->GetReader(), Sweep(start, down, kGround), &result));
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(contacts[0].feature.kind, HitFeatureKind::Mesh);
    EXPECT_NEAR(contacts[0].distance, 1.75f, 1e-3f);

    // Down and sideways into ground first, then the wall: the wall is preferred.
    DetailedCastRequest both = Sweep(kit::Vec4(0, 0.5f, 0, 1), kit::Vec4(0, 0.0f, -4, 1), kWall, kGround);
    ASSERT_TRUE(DetailedShapeCast(&world->GetReader(), both, &result));
    ASSERT_GE(result.count, 1);
    for (int i = 0; i < result.count; ++i)
        EXPECT_NEAR(contacts[i].feature.normal.z, 1.0f, 1e-4f) << i;
    // Capacity 1 takes the closest hit alone, whatever the groups.
    DetailedCastResult one{0, 1, contacts};
    ASSERT_TRUE(DetailedShapeCast(&world->GetReader(), both, &one));
    ASSERT_EQ(one.count, 1);
    EXPECT_NEAR(contacts[0].feature.normal.y, 1.0f, 1e-4f);
    // No reader, no shape.
    EXPECT_FALSE(DetailedShapeCast(nullptr, both, &one));
    EXPECT_EQ(one.count, 0);
}

}  // namespace
