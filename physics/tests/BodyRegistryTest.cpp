#include "host/kit/kit_world.h"
#include "physics/BodyKeyMap.h"
#include "physics/BodyRegistry.h"
#include "physics/CollisionResource.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/tests/StartedPhysicsWorlds.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

class BodyRegistryTest : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        registry = new BodyRegistry(system, BodyOwnerDescriptor{this, 1});
        box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
    }
    void TearDown() override
    {
        if (box != nullptr)
            box->RemoveReference();
        delete registry;
        StartedPhysicsWorlds::TearDown();
    }

    int64_t Create(BodyKey key, int32_t world, bool add = true, uint64_t userValue = 0)
    {
        PhysicsWorldWriteAccess access(world == 1 ? 1 : 0);
        kit::BodyDesc desc;
        desc.shape = box;
        desc.userData = key;
        int64_t body = 0;
        registry->CreateBody(&body, key, world, desc, add, userValue);
        return body;
    }
    int32_t BodiesIn(int32_t world)
    {
        PhysicsWorldReadAccess access(world);
        return access.GetReader()->BodyCount();
    }

    BodyRegistry* registry = nullptr;
    kit::Shape* box = nullptr;
};

TEST_F(BodyRegistryTest, CreateRegistersTheOwnerAndAddsTheBody)
{
    const int64_t body = Create(42, 1);
    ASSERT_NE(body, -1);
    int64_t found = 0;
    int32_t world = -1;
    ASSERT_TRUE(registry->Find(42, &found, &world));
    EXPECT_EQ(found, body);
    EXPECT_EQ(world, 1);
    BodyOwnerRecord record;
    ASSERT_TRUE(system->FindBodyOwner(1, static_cast<uint32_t>(body), &record));
    EXPECT_EQ(record.key, 42u);
    EXPECT_EQ(record.descriptor.owner, this);
    EXPECT_EQ(record.descriptor.kind, 1);
    PhysicsWorldReadAccess access(1);
    EXPECT_TRUE(access.GetReader()->IsAdded(body));
}

TEST_F(BodyRegistryTest, RefusalsCreateNothing)
{
    EXPECT_EQ(Create(1, 2), -1);
    EXPECT_EQ(Create(1, -1), -1);
    kit::Shape* none = nullptr;
    {
        PhysicsWorldWriteAccess access(0);
        kit::BodyDesc desc;
        desc.shape = none;
        int64_t body = 0;
        EXPECT_FALSE(registry->CreateBody(&body, 5, 0, desc, true, 0));
        EXPECT_EQ(body, -1);
    }
    int64_t found = 0;
    int32_t world = 7;
    EXPECT_FALSE(registry->Find(5, &found, &world));
    EXPECT_EQ(world, 7);
    EXPECT_EQ(BodiesIn(0), 0);
    EXPECT_EQ(system->BodyOwnerCount(0), 0u);
}

TEST_F(BodyRegistryTest, ASecondBodyUnderOneKeyIsRefusedAndDestroyed)
{
    ASSERT_NE(Create(9, 0), -1);
    EXPECT_EQ(Create(9, 0), -1);
    // The kit body of the refused registration does not stay in the world without an owner.
    EXPECT_EQ(BodiesIn(0), 1);
    EXPECT_EQ(system->BodyOwnerCount(0), 1u);
}

TEST_F(BodyRegistryTest, FindPrefersWorldZero)
{
    const int64_t in1 = Create(3, 1);
    const int64_t in0 = Create(3, 0);
    ASSERT_NE(in1, -1);
    ASSERT_NE(in0, -1);
    int64_t found = 0;
    int32_t world = -1;
    ASSERT_TRUE(registry->Find(3, &found, &world));
    EXPECT_EQ(world, 0);
    EXPECT_EQ(found, in0);
}

TEST_F(BodyRegistryTest, ForgetLeavesTheKitBody)
{
    const int64_t body = Create(4, 0);
    EXPECT_TRUE(registry->Forget(4));
    EXPECT_FALSE(registry->Forget(4));
    EXPECT_EQ(system->BodyOwnerCount(0), 0u);
    PhysicsWorldWriteAccess access(0);
    EXPECT_TRUE(access.GetReader()->IsValid(body));
    access.GetWriter()->DestroyBody(body);
}

TEST_F(BodyRegistryTest, DestroyRemovesBodyAndOwnerFromEitherWorld)
{
    Create(10, 0);
    Create(11, 1);
    EXPECT_TRUE(registry->DestroyBody(11));
    EXPECT_TRUE(registry->DestroyBody(10));
    EXPECT_FALSE(registry->DestroyBody(10));
    EXPECT_EQ(BodiesIn(0), 0);
    EXPECT_EQ(BodiesIn(1), 0);
    EXPECT_EQ(system->BodyOwnerCount(0), 0u);
    EXPECT_EQ(system->BodyOwnerCount(1), 0u);
}

TEST_F(BodyRegistryTest, DestroyOfAStaleBodyKeepsTheEntry)
{
    const int64_t body = Create(12, 0);
    {
        PhysicsWorldWriteAccess access(0);
        access.GetWriter()->DestroyBody(body);
    }
    EXPECT_FALSE(registry->DestroyBody(12));
    int64_t found = 0;
    int32_t world = -1;
    EXPECT_TRUE(registry->Find(12, &found, &world));
}

class RecordingProvider final : public CollisionShapeProvider {
public:
    kit::Shape* CreateCachedShape(CollisionFilterWord, const BodyShapeDesc&, ShapeBuilder&) override { return nullptr; }
    kit::Shape* CreateShape(CollisionFilterWord, const BodyShapeDesc&) override { return nullptr; }
    void ReleaseCachedShape(kit::Shape* shape) override { released.push_back(shape); }
    std::vector<kit::Shape*> released;
};

TEST_F(BodyRegistryTest, DestroyHandsAResourceCompoundBack)
{
    kit::CompoundInstance child;
    child.shape = box;
    kit::Shape* compound = kit::MakeCompound(&child, 1);
    RecordingProvider provider;
    CollisionResource* resource = new CollisionResource();
    resource->SetLoaded(&provider);
    int64_t body = 0;
    {
        PhysicsWorldWriteAccess access(0);
        kit::BodyDesc desc;
        desc.shape = compound;
        ASSERT_TRUE(registry->CreateBody(&body, 20, 0, desc, true, reinterpret_cast<uint64_t>(resource)));
    }
    // A box body with the same user value hands nothing back.
    Create(21, 0, true, reinterpret_cast<uint64_t>(resource));
    EXPECT_TRUE(registry->DestroyBody(21));
    EXPECT_TRUE(provider.released.empty());
    EXPECT_TRUE(registry->DestroyBody(20));
    ASSERT_EQ(provider.released.size(), 1u);
    EXPECT_EQ(provider.released[0], compound);
    compound->RemoveReference();
    resource->Release();
}

TEST(BodyKeyMapTest, RandomInsertsAndRemovesMatchAReferenceMap)
{
    PhysicsModule::Stop();
    ASSERT_TRUE(PhysicsModule::Start());
    {
        BodyKeyMap map(GetPhysicsHeap(PhysicsHeap::World));
        std::unordered_map<BodyKey, int64_t> reference;
        std::mt19937_64 random(7);
        for (int i = 0; i < 20000; ++i) {
            const BodyKey key = random() % 512;
            if (random() % 3 == 0) {
                EXPECT_EQ(map.Remove(key), reference.erase(key) == 1);
            } else {
                const bool fresh = reference.emplace(key, i).second;
                EXPECT_EQ(map.Insert(BodyEntry{key, i, 0}), fresh);
            }
        }
        ASSERT_EQ(map.Count(), static_cast<int32_t>(reference.size()));
        for (const auto& [key, body] : reference) {
            const int32_t index = map.IndexOf(key);
            ASSERT_GE(index, 0);
            EXPECT_EQ(map.At(index).body, body);
        }
    }
    PhysicsModule::Stop();
}

}  // namespace
