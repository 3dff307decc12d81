#include "host/kit/kit_world.h"
#include "physics/HitFeature.h"
#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Box faces of a bare shape; the world tests below place bodies in a kit world of their own.
class HitFeatureTest : public ::testing::Test {
protected:
    kit::Vec4 P(float x, float y, float z) { return kit::Vec4(x, y, z, 1.0f); }
};

TEST_F(HitFeatureTest, BoxFacesByBand)
{
    PhysicsTestModule module;
    kit::Shape* box = kit::MakeBox(kit::Vec4(1, 1, 1));
    const kit::QsTransform at = kit::QsTransform::Identity();
    struct Case {
        kit::Vec4 point;
        int faces[3];
    };
    const Case cases[] = {
        {P(0, 1, 0), {2, -1, -1}},         // the middle of the top face
        {P(1, 1, 0), {0, 2, -1}},          // the edge of +x and +y
        {P(0, 0.99f, 0), {2, -1, -1}},     // 0.01 inside still counts
        {P(0, 1.05f, 0), {2, -1, -1}},     // in no band: the nearest face alone
        {P(0.5f, 1.01f, 0.98f), {4, -1, -1}},  // 0.01 outside the top, 0.02 inside +z: only +z
    };
    for (const Case& c : cases) {
        BoxFaceList faces;
        ASSERT_TRUE(FindBoxFacesOfShape(*box, at, c.point, faces));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(faces[i], c.faces[i]) << c.point.x << " " << c.point.y << " " << c.point.z << " slot " << i;
    }
    kit::Shape* sphere = kit::MakeSphere(1.0f);
    BoxFaceList faces;
    EXPECT_FALSE(FindBoxFacesOfShape(*sphere, at, P(0, 1, 0), faces));
    EXPECT_EQ(faces[0], -1);
    sphere->RemoveReference();
    box->RemoveReference();
}

}  // namespace

namespace {

class HitFeatureWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::WorldDesc desc;
        desc.bodyCapacity = 16;
        desc.motionCapacity = 16;
        world = kit::World::Create(desc);
        ASSERT_NE(world, nullptr);
    }
    int64_t Add(kit::Shape* shape, float x, float y, float z)
    {
        kit::BodyDesc d;
        d.shape = shape;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        const int64_t body = world->GetWriter().CreateBody(d, true);
        shape->RemoveReference();
        return body;
    }

    PhysicsTestModule module;
    std::unique_ptr<kit::World> world;
};

}  // namespace

namespace {

bool Near(kit::Vec4 a, kit::Vec4 b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST_F(HitFeatureWorldTest, SphereGivesATangentQuad)
{
    const int64_t body = Add(kit::MakeSphere(2.0f), 0, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 2, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Sphere);
    EXPECT_EQ(f.vertexCount, 4);
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0, 2, 0, 1)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.vertices[i].y, 2.0f, 1e-4f);
        const kit::Vec4 next = f.vertices[(i + 1) % 4];
        const kit::Vec4 side(next.x - f.vertices[i].x, next.y - f.vertices[i].y, next.z - f.vertices[i].z, 0);
        EXPECT_NEAR(side.Length3(), 4.0f, 1e-4f);
    }
    // The centre of the sphere itself has no direction.
    EXPECT_FALSE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 0, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.vertexCount, 0);
}

TEST_F(HitFeatureWorldTest, BoxHitPicksTheFaceTheNormalFaces)
{
    const int64_t body = Add(kit::MakeBox(kit::Vec4(1, 1, 1)), 5, 0, 0);
    HitFeatureContext context(world.get());
    BoxFaceList faces;
    ASSERT_TRUE(context.FindBoxFaces(body, kit::Vec4(6, 1, 0, 1), faces));
    EXPECT_EQ(faces[0], 0);
    EXPECT_EQ(faces[1], 2);
    HitFeature f;
    // On the edge: the face whose plane faces the hit normal.
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(6, 1, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Box);
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(5, 1, 0, 1)));
    ASSERT_TRUE(context.GetBoxFace(body, 1, &f));
    EXPECT_TRUE(Near(f.normal, kit::Vec4(-1, 0, 0, 0)));
    EXPECT_FALSE(context.GetBoxFace(body, 6, &f));
}

TEST_F(HitFeatureWorldTest, CompoundChildrenCarryTheirShape)
{
    kit::Shape* child = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
    kit::CompoundInstance instances[2];
    instances[0].shape = child;
    instances[1].shape = child;
    instances[1].transform.translation = kit::Vec4(0, 3, 0, 0);
    const int64_t body = Add(kit::MakeCompound(instances, 2), 0, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, 1 << 24, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::CompoundPrimitive);
    EXPECT_NE(f.childShape, nullptr);
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0, 3.5f, 0, 1)));
    EXPECT_FALSE(context.GetHitFeature(body, 7 << 24, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_FALSE(context.GetHitFeature(body + 1, kit::kInvalidShapeKey, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    child->RemoveReference();
}

}  // namespace
