#include "host/kit/kit_world.h"
#include "physics/AllHitsCollector.h"
#include "physics/PenetrationQuery.h"
#include "physics/QueryLayerFilter.h"
#include "physics/WorldFilter.h"
#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kWorld0Layer0 = 1u << 14;  // the word bit of world 0's layer 0

TEST(QueryLayerFilterTest, QueryWordsOfLayerMasks)
{
    struct Case {
        LayerMask mask;
        CollisionFilterWord word;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1u << 14},
        {0x8000, 1u << 29},
        {1ull << 16, 1u << 4},
        {1ull << 41, 1u << 29},
        {(1ull << 16) | 1, 1u << 14},  // both worlds: world 0's bits make the word
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryWordOfLayerMask(c.mask), c.word) << std::hex << c.mask;
}

TEST(QueryLayerFilterTest, LayersDecideAndGroupsDoNot)
{
    const QueryLayerFilter filter(kWorld0Layer0);
    EXPECT_TRUE(filter.IsHitEnabled(kWorld0Layer0 | 3, 0));                   // a group plays no part
    EXPECT_TRUE(filter.IsHitEnabled(kWorld0Layer0 | kFilterNoPairs, 0));      // nor does bit 30
    EXPECT_FALSE(filter.IsHitEnabled(kWorld0Layer0 | kFilterDisabled, 0));    // bit 31 never passes
    EXPECT_FALSE(filter.IsHitEnabled(1u << 15, 0));                            // no common layer
    EXPECT_FALSE(QueryLayerFilter(kWorld0Layer0 | kFilterDisabled).IsHitEnabled(kWorld0Layer0, 0));
}

TEST(WorldFilterTest, PairBatchKeepsCollidingPairsInOrder)
{
    const WorldFilter filter;
    const uint32_t a = 1u << 4;
    const uint32_t b = kFilterDisabled | (1u << 4);
    const uint32_t c = 1u << 5;
    kit::BodyPair pairs[2] = {{1, 2, a, b}, {1, 3, a, c}};
    EXPECT_EQ(filter.FilterPairs(pairs, 2), 1);
    EXPECT_EQ(pairs[0].b, 3);
    kit::BodyPair single{1, 3, a, c};
    EXPECT_EQ(filter.FilterPairs(&single, 1), 1);
    single.wordB = b;
    EXPECT_EQ(filter.FilterPairs(&single, 1), 0);
}

TEST(AllHitsCollectorTest, KeepsEveryHitAndResets)
{
    PhysicsTestModule module;
    AllHitsCollector hits(module.Heap());
    EXPECT_EQ(hits.hints & AllHitsCollector::kHintKeepsAll, AllHitsCollector::kHintKeepsAll);
    for (int i = 0; i < 40; ++i) {
        kit::QueryHit hit;
        hit.body = i;
        hits.AddHit(hit);
    }
    ASSERT_EQ(hits.Count(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(hits.Hits()[i].body, i);
    hits.Reset();
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_EQ(hits.Hits().Size(), 0);
    EXPECT_FALSE(hits.Stopped());
}

// Unit boxes (half extent 0.5) beside a unit query sphere at the origin.
class PenetrationQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::WorldDesc desc;
        desc.bodyCapacity = 16;
        desc.motionCapacity = 16;
        world = kit::World::Create(desc);
        ASSERT_NE(world, nullptr);
        sphere = kit::MakeSphere(1.0f);
    }
    void TearDown() override { sphere->RemoveReference(); }
    int64_t AddBox(float x, uint64_t owner, uint32_t word = kWorld0Layer0)
    {
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        // A body of group 0 is judged by its shape's word.
        box->SetUserData(MakeShapeUserData(7, word));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = owner;
        d.position[0] = x;
        const int64_t body = world->GetWriter().CreateBody(d, true);
        box->RemoveReference();
        return body;
    }
    PenetrationQuery Query()
    {
        PenetrationQuery q;
        q.world = world.get();
        q.shape = sphere;
        q.transform = kit::QsTransform::Identity();
        q.aabbMin = kit::Vec4(-2, -2, -2, 0);
        q.aabbMax = kit::Vec4(2, 2, 2, 0);
        q.mask = 1;
        return q;
    }

    PhysicsTestModule module;
    std::unique_ptr<kit::World> world;
    kit::Shape* sphere = nullptr;
};

TEST_F(PenetrationQueryTest, OnlyPenetratingBodiesWithOwnersAreReported)
{
    AddBox(1.45f, 11);                      // 0.05 deep
    AddBox(-1.55f, 12);                     // 0.05 apart
    AddBox(0.0f, 0);                        // no owner
    AddBox(0.0f, 14, 1u << 20);             // a layer the mask does not name
    const int64_t excluded = AddBox(0.0f, 15);
    uint64_t owners[8] = {};
    PenetrationList list{-1, 8, owners};
    PenetrationQuery q = Query();
    q.excluded = excluded;
    ASSERT_TRUE(CollectPenetrations(q, &list, false));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(owners[0], 11u);
}

TEST_F(PenetrationQueryTest, ContactHitsStopAtCapacityWithTheirFace)
{
    AddBox(1.45f, 1);
    AddBox(-1.45f, 2);
    AddBox(0.0f, 3);
    ContactHit hits[2];
    PenetrationList list{0, 2, hits};
    ASSERT_TRUE(CollectPenetrations(Query(), &list, true));
    ASSERT_EQ(list.count, 2);
    for (const ContactHit& hit : hits) {
        EXPECT_GE(hit.vertexCount, 3);
        EXPECT_TRUE(hit.owner >= 1 && hit.owner <= 3);
        EXPECT_EQ(hit.surfaceAttribute, 0u);  // a box reports its body's word only
    }
    EXPECT_NE(hits[0].owner, hits[1].owner);
    // The box at +1.45 is touched on its -x face: the push point lies deeper than the hit point.
    ContactHit one[4];
    PenetrationList perBody{0, 4, one};
    ASSERT_TRUE(CollectPenetrationsPerBody(Query(), &perBody));
    EXPECT_EQ(perBody.count, 3);
    for (int i = 0; i < perBody.count; ++i) {
        if (one[i].owner != 1)
            continue;
        EXPECT_NEAR(one[i].normal[0], -1.0f, 1e-3f);
        EXPECT_NEAR(one[i].featureNormal[0], -1.0f, 1e-3f);
        EXPECT_NEAR(one[i].position[0], 0.95f, 1e-2f);
        EXPECT_GT(one[i].pushedPosition[0], one[i].position[0]);
    }
}

TEST_F(PenetrationQueryTest, UnusableListsAreRefusedUntouched)
{
    AddBox(0.0f, 1);
    uint64_t owners[2] = {};
    PenetrationList noArray{-7, 2, nullptr};
    PenetrationList noRoom{-7, 0, owners};
    EXPECT_FALSE(CollectPenetrations(Query(), &noArray, false));
    EXPECT_FALSE(CollectPenetrations(Query(), &noRoom, false));
    EXPECT_EQ(noArray.count, -7);
    EXPECT_EQ(noRoom.count, -7);
    PenetrationQuery noWorld = Query();
    noWorld.world = nullptr;
    PenetrationList list{-7, 2, owners};
    EXPECT_FALSE(CollectPenetrations(noWorld, &list, false));
    EXPECT_EQ(list.count, -7);
}

}  // namespace

namespace {

// Mode 1 also asks the body's kit flags: only bodies with a required flag pass.
TEST_F(PenetrationQueryTest, BodyFlagModePassesOnlyBodiesWithARequiredFlag)
{
    const int64_t fixed = AddBox(1.0f, 21);
    {
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(7, kWorld0Layer0));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = 22;
        d.motion = kit::MotionType::Dynamic;
        world->GetWriter().CreateBody(d, true);
        box->RemoveReference();
    }
    struct Case {
        int32_t mode;
        uint32_t required;
        int32_t hits;
    };
    const Case cases[] = {
        {QueryLayerFilter::kModeWords, 0, 2},
        {QueryLayerFilter::kModeBodyFlags, kit::kBodyIsDynamic, 1},
        {QueryLayerFilter::kModeBodyFlags, kit::kBodyIsDynamic | kit::kBodyIsStatic, 2},
        {QueryLayerFilter::kModeBodyFlags, 0, 0},
    };
    for (const Case& c : cases) {
        const QueryLayerFilter filter(kWorld0Layer0, c.mode, c.required);
        kit::AabbQuery box;
        box.min = kit::Vec4(-2, -2, -2, 0);
        box.max = kit::Vec4(2, 2, 2, 0);
        box.filter = &filter;
        AllHitsCollector hits(module.Heap());
        world->GetReader().QueryAabb(box, hits);
        ASSERT_EQ(hits.Count(), c.hits) << c.mode << " " << c.required;
        if (c.hits == 1) {
            EXPECT_NE(hits.Hits()[0].body, fixed);
        }
    }
}

}  // namespace
