#include "host/kit/kit_shape.h"
#include "physics/PrimitiveShapeCache.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

namespace {

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cache.Start()); }
    PhysicsTestModule module;
    PrimitiveShapeCache cache;
};

TEST_F(CacheTest, EqualPrimitivesWithinTheToleranceShareOneShape)
{
    kit::ShapeRef a = kit::ShapeRef::Adopt(cache.GetSphere({}, 1.0f, 5));
    kit::ShapeRef b = kit::ShapeRef::Adopt(cache.GetSphere({}, 1.000005f, 5));
    kit::ShapeRef c = kit::ShapeRef::Adopt(cache.GetSphere({}, 1.00002f, 5));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), c.Get());
    EXPECT_EQ(a->UserData(), 5u);
    EXPECT_EQ(cache.EntryCount(PrimitiveShapeCache::kSpheres), 2u);

    // The surface attribute is part of the key.
    kit::ShapeRef box1 = kit::ShapeRef::Adopt(cache.GetBox({1, 2, 3}, 0.0f, MakeShapeUserData(1, 0x10)));
    kit::ShapeRef box2 = kit::ShapeRef::Adopt(cache.GetBox({1, 2, 3}, 0.0f, MakeShapeUserData(2, 0x10)));
    kit::ShapeRef box3 = kit::ShapeRef::Adopt(cache.GetBox({1, 2, 3.000001f}, 0.0f, MakeShapeUserData(1, 0x10)));
    EXPECT_NE(box1.Get(), box2.Get());
    EXPECT_EQ(box1.Get(), box3.Get());
    EXPECT_EQ(box1->Type(), kit::ShapeType::Box);

    // Capsule ends are compared in order.
    kit::ShapeRef up = kit::ShapeRef::Adopt(cache.GetCapsule({0, -1, 0}, {0, 1, 0}, 0.5f, 0));
    kit::ShapeRef down = kit::ShapeRef::Adopt(cache.GetCapsule({0, 1, 0}, {0, -1, 0}, 0.5f, 0));
    EXPECT_NE(up.Get(), down.Get());
}

TEST_F(CacheTest, ReleaseUnusedDestroysOnlyWhatNobodyHolds)
{
    kit::Shape* held = cache.GetSphere({}, 2.0f, 0);
    kit::Shape* dropped = cache.GetSphere({}, 3.0f, 0);
    dropped->RemoveReference();
    cache.ReleaseUnused();
    EXPECT_EQ(cache.EntryCount(PrimitiveShapeCache::kSpheres), 1u);
    kit::ShapeRef again = kit::ShapeRef::Adopt(cache.GetSphere({}, 2.0f, 0));
    EXPECT_EQ(again.Get(), held);
    held->RemoveReference();
    again = kit::ShapeRef();
    cache.ReleaseUnused();
    EXPECT_EQ(cache.EntryCount(PrimitiveShapeCache::kSpheres), 0u);
    EXPECT_EQ(cache.GetPool(PrimitiveShapeCache::kSpheres).ChunkCount(), 0u);
    EXPECT_FALSE(cache.HoldsAnything());
    kit::ShapeRef fresh = kit::ShapeRef::Adopt(cache.GetSphere({}, 2.0f, 0));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(cache.EntryCount(PrimitiveShapeCache::kSpheres), 1u);
}

struct Refetch {
    PrimitiveShapeCache* cache;
    kit::Shape* taken = nullptr;
};

TEST_F(CacheTest, AShapeHandedOutBetweenTheTwoLocksSurvivesTheRelease)
{
    kit::Shape* once = cache.GetSphere({}, 4.0f, 9);
    once->RemoveReference();  // only the cache holds it now
    Refetch refetch{&cache};
    cache.SetReleaseHookForTesting(
        [](void* context) {
            auto* r = static_cast<Refetch*>(context);
            r->taken = r->cache->GetSphere({}, 4.0f, 9);
        },
        &refetch);
    cache.ReleaseUnused();
    cache.SetReleaseHookForTesting(nullptr, nullptr);
    ASSERT_EQ(refetch.taken, once);
    // Still cached and alive: the caller's reference and the cache's.
    EXPECT_EQ(cache.EntryCount(PrimitiveShapeCache::kSpheres), 1u);
    EXPECT_EQ(refetch.taken->ReferenceCount(), 2);
    kit::ShapeRef again = kit::ShapeRef::Adopt(cache.GetSphere({}, 4.0f, 9));
    EXPECT_EQ(again.Get(), refetch.taken);
    refetch.taken->RemoveReference();
}

TEST_F(CacheTest, AStartedTableRefusesASecondStartAndStopDestroysEverything)
{
    ShapeCacheTable& boxes = cache.GetTable(PrimitiveShapeCache::kBoxes);
    EXPECT_FALSE(boxes.Start(module.Heap(), &cache.GetPool(PrimitiveShapeCache::kBoxes), 16));
    kit::ShapeRef box = kit::ShapeRef::Adopt(cache.GetBox({1, 1, 1}, 0.0f, 0));
    cache.Stop();
    EXPECT_EQ(cache.GetBox({1, 1, 1}, 0.0f, 0), nullptr);
    // The stop dropped the cache's reference; the holder's keeps the shape alive.
    EXPECT_EQ(box->ReferenceCount(), 1);
    ASSERT_TRUE(cache.Start());
    kit::ShapeRef fresh = kit::ShapeRef::Adopt(cache.GetBox({1, 1, 1}, 0.0f, 0));
    EXPECT_TRUE(fresh);
}

}  // namespace
