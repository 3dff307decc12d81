#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldContext.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/PrimitiveShapeCache.h"
#include "physics/ShapeBuilder.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/Allocator.h"
#include "platform/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

PhysicsWorldConfig SmallConfig()
{
    PhysicsWorldConfig c;
    c.bodyCapacity = 4096;
    c.motionCapacity = 1024;
    c.constraintCapacity = 256;
    return c;
}

// Physics started over a pool of four workers, as the graphics module starts it.
class PhysicsSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 4, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        system = PhysicsWorldSystem::Get();
        ASSERT_NE(system, nullptr);
        timer.delta = 10000;  // 1/30 s
        system->SetFrameTimer(&timer);
    }
    void TearDown() override
    {
        StopPhysics();
        pool.Stop();
    }

    kit::BodyId AddBox(int world, double x, double y, double z, kit::MotionType motion, uint32_t flags = 0,
                       float halfWidth = 0.5f)
    {
        PhysicsWorldWriteAccess access(world);
        kit::Shape* box = kit::MakeBox(kit::Vec4(halfWidth, 0.5f, halfWidth));
        kit::BodyDesc d;
        d.shape = box;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        d.motion = motion;
        d.flags = flags;
        const kit::BodyId id = access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return id;
    }

    // A body's position in world space (through the origin transform).
    kit::Vec4 WorldPositionOf(int world, kit::BodyId body)
    {
        PhysicsWorldReadAccess access(world);
        kit::BodyTransform t;
        EXPECT_TRUE(access.GetReader()->Transform(body, &t));
        const Matrix44& m = system->GetOriginTransform();
        const double p[3] = {t.position[0], t.position[1], t.position[2]};
        kit::Vec4 out;
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<float>(p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
        return out;
    }

    JobWorkerPool pool;
    PhysicsWorldSystem* system = nullptr;
    DeltaTimer timer;
};

TEST_F(PhysicsSystemTest, StartUpMakesTheSystemAndOneRunner)
{
    EXPECT_EQ(GetPhysicsQueryInterface(), system);
    ASSERT_NE(PhysicsTaskRunner::Get(), nullptr);
    EXPECT_EQ(PhysicsTaskRunner::Get()->WorkerCount(), 4);
    PhysicsTaskRunner* first = PhysicsTaskRunner::Get();
    EXPECT_FALSE(PhysicsTaskRunner::Create(GetPhysicsHeap(PhysicsHeap::WorldSystem), &pool));
    EXPECT_EQ(PhysicsTaskRunner::Get(), first);
    ASSERT_NE(system->GetShapeBuilder(), nullptr);
    EXPECT_TRUE(system->GetShapeBuilder()->cachingOn);
    EXPECT_FALSE(system->GetShapeBuilder()->GetCache()->GetTable(PrimitiveShapeCache::kBoxes).Start(
        GetPhysicsHeap(PhysicsHeap::World), &system->GetShapeBuilder()->GetCache()->GetPool(PrimitiveShapeCache::kBoxes), 8));
}

TEST_F(PhysicsSystemTest, QueriesAndStepsWantWorlds)
{
    EXPECT_FALSE(system->Step());
    EXPECT_FALSE(system->InstallBodyModifier(1));
    {
        PhysicsWorldReadAccess access(0);
        EXPECT_EQ(access.GetWorld(), nullptr);
        EXPECT_EQ(access.GetReader(), nullptr);
    }
    EXPECT_FALSE(system->HasLiveObjects());
    system->CountBodyInterface(1);
    EXPECT_TRUE(system->HasLiveObjects());
    system->CountBodyInterface(-1);

    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    EXPECT_FALSE(system->CreateWorlds(SmallConfig()));
    EXPECT_TRUE(system->Step());
    system->SetOrigin(nullptr, {5, 0, 0}, {0, 0.5f, 0});
    BodyOwnerRecord record;
    EXPECT_TRUE(system->InsertBodyOwner(0, 7, record));
    EXPECT_TRUE(system->HasLiveObjects());
    system->DestroyWorlds();
    EXPECT_FALSE(system->Step());
    SceneNode* node = reinterpret_cast<SceneNode*>(1);
    Vector3 position{1, 1, 1}, rotation{1, 1, 1};
    system->GetOrigin(&node, &position, &rotation);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(rotation.y, 0.0f);
    EXPECT_EQ(system->BodyOwnerCount(0), 0u);
    EXPECT_EQ(GetPhysicsQueryInterface(), system);
    PhysicsWorldReadAccess access(0);
    EXPECT_EQ(access.GetWorld(), nullptr);
}

TEST_F(PhysicsSystemTest, CreateWorldsWithTheQueryManagersConfiguration)
{
    ASSERT_TRUE(system->CreateWorlds(PhysicsWorldConfig{}));
    PhysicsWorldPair* pair = system->GetWorldPair();
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pair->GetWorld(0), nullptr);
    ASSERT_NE(pair->GetWorld(1), nullptr);
    EXPECT_EQ(pair->GetWorld(0)->GetReader().BodyCapacity(), 327680);
    EXPECT_EQ(pair->GetWorld(0)->GetReader().ContextSize(), 16u);
    ASSERT_NE(PhysicsWorldContext::Current(), nullptr);
    EXPECT_EQ(PhysicsWorldContext::Current()->World(), pair->GetWorld(0));
    EXPECT_EQ(PhysicsWorldContext::Current()->ContextSize(), 16);
    EXPECT_FLOAT_EQ(PhysicsWorldContext::Current()->StepValue(2), 1.0f / 30.0f);

    LayerDescription four, ninety;
    ASSERT_TRUE(pair->Layers().Describe(4, &four));
    ASSERT_TRUE(pair->Layers().Describe(90, &ninety));
    EXPECT_EQ(ninety.kind, four.kind);
    EXPECT_EQ(ninety.collideWith, four.collideWith);
    EXPECT_EQ(ninety.flags[0], four.flags[0]);
    EXPECT_FALSE(pair->Layers().Describe(128, &four));
    EXPECT_FALSE(pair->Layers().Describe(200, &four));
    EXPECT_EQ(pair->Layers().LayerCount(), 128);

    // A static body (default layer 4) goes where the callback says, by the low byte.
    system->SetLayerCallback([](const uint64_t* owner, uint32_t* layer) {
        EXPECT_EQ(*owner, 0u);
        EXPECT_EQ(*layer, 4u);
        *layer = 300;
    });
    const kit::BodyId fixed = AddBox(0, 0, 0, 0, kit::MotionType::Static);
    const kit::BodyId moving = AddBox(0, 0, 5, 0, kit::MotionType::Dynamic);
    {
        PhysicsWorldReadAccess access(0);
        EXPECT_EQ(access.GetReader()->LayerOf(fixed), 44);
        EXPECT_EQ(access.GetReader()->LayerOf(moving), 0);
    }
    system->SetLayerCallback(nullptr);

    EXPECT_TRUE(system->InstallBodyModifier(1));
    EXPECT_FALSE(system->InstallBodyModifier(1));
    EXPECT_FALSE(system->InstallBodyModifier(2));
    EXPECT_TRUE(system->RemoveBodyModifier(1));
    EXPECT_FALSE(system->RemoveBodyModifier(1));
}

TEST_F(PhysicsSystemTest, StepTimeIsClampedToItsRange)
{
    DeltaTimer t;
    t.delta = 0;
    EXPECT_EQ(PhysicsWorldSystem::StepTimeOf(&t), 1.1920929e-7f);
    EXPECT_EQ(PhysicsWorldSystem::StepTimeOf(nullptr), 1.1920929e-7f);
    t.delta = 20000;
    t.timeScale = 40.0;
    EXPECT_EQ(PhysicsWorldSystem::StepTimeOf(&t), 1.0f);
    t.timeScale = 1.0;
    t.delta = 10000;
    EXPECT_NEAR(PhysicsWorldSystem::StepTimeOf(&t), 1.0f / 30.0f, 1e-6f);
}

TEST_F(PhysicsSystemTest, ASceneStepsAndKeepsItsPlaceAcrossOriginMoves)
{
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    std::vector<kit::BodyId> world0;
    world0.push_back(AddBox(0, 0, -0.5, 0, kit::MotionType::Static, 0, 50.0f));
    for (int i = 0; i < 6; ++i)
        world0.push_back(AddBox(0, 1.5 * i, 2.0 + i, 0.25 * i, kit::MotionType::Dynamic));
    std::vector<kit::BodyId> world1;
    for (int i = 0; i < 4; ++i)
        world1.push_back(AddBox(1, -3.0 * i, 1.0, 2.0, kit::MotionType::Keyframed, kit::kBodyDontCollide));
    for (int frame = 0; frame < 300; ++frame)
        ASSERT_TRUE(system->Step());

    std::vector<kit::Vec4> before;
    for (kit::BodyId b : world0)
        before.push_back(WorldPositionOf(0, b));
    for (kit::BodyId b : world1)
        before.push_back(WorldPositionOf(1, b));

    SceneNode sector;
    const float sectorPosition[3] = {1024.0f, 0.0f, -1024.0f};
    sector.SetPosition(sectorPosition);
    system->SetOrigin(&sector, {10, 0, 5}, {0, 0, 0});
    EXPECT_NEAR(system->GetWorldPair()->pendingOriginShift.x, -1034.0f, 1e-3f);
    EXPECT_NEAR(system->GetWorldPair()->pendingOriginShift.z, 1019.0f, 1e-3f);
    system->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});

    size_t i = 0;
    for (kit::BodyId b : world0) {
        const kit::Vec4 now = WorldPositionOf(0, b);
        EXPECT_NEAR(now.x, before[i].x, 1e-3f);
        EXPECT_NEAR(now.y, before[i].y, 1e-3f);
        EXPECT_NEAR(now.z, before[i].z, 1e-3f);
        ++i;
    }
    for (kit::BodyId b : world1) {
        const kit::Vec4 now = WorldPositionOf(1, b);
        EXPECT_NEAR(now.x, before[i].x, 1e-3f);
        EXPECT_NEAR(now.y, before[i].y, 1e-3f);
        ++i;
    }
    // The boxes came to rest on the ground, and the next step consumes the shift.
    EXPECT_NEAR(before[1].y, 0.5f, 0.05f);
    ASSERT_TRUE(system->Step());
    EXPECT_EQ(system->GetWorldPair()->pendingOriginShift.x, 0.0f);
}

TEST_F(PhysicsSystemTest, SetOriginShiftsByTheMoveOfTheOriginPoint)
{
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    const kit::BodyId body = AddBox(1, 0, 0, 0, kit::MotionType::Static);
    auto physicsPosition = [&] {
        PhysicsWorldReadAccess access(1);
        kit::BodyTransform t;
        access.GetReader()->Transform(body, &t);
        return kit::Vec4(static_cast<float>(t.position[0]), static_cast<float>(t.position[1]), static_cast<float>(t.position[2]));
    };
    // Same node, a move below the tolerance: only the rotation changes.
    system->SetOrigin(nullptr, {1e-8f, 0, 0}, {0, 0.3f, 0});
    EXPECT_EQ(physicsPosition().x, 0.0f);
    Vector3 rotation;
    system->GetOrigin(nullptr, nullptr, &rotation);
    EXPECT_EQ(rotation.y, 0.3f);

    SceneNode node;
    const float p[3] = {100.0f, 20.0f, -50.0f};
    node.SetPosition(p);
    system->SetOrigin(&node, {1, 2, 3}, {0, 0, 0});
    const kit::Vec4 shifted = physicsPosition();
    EXPECT_NEAR(shifted.x, -101.0f, 1e-4f);
    EXPECT_NEAR(shifted.y, -22.0f, 1e-4f);
    EXPECT_NEAR(shifted.z, 47.0f, 1e-4f);

    system->SetOrigin(nullptr, {1, 2, 3}, {0, 0, 0});
    const Matrix44& m = system->GetOriginTransform();
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][1], 2.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
}

struct ListCounts {
    std::atomic<int> runs[10];
    std::atomic<int> order{0};
    int inOrder[3] = {-1, -1, -1};
};

TEST_F(PhysicsSystemTest, EveryListEntryRunsOncePerStep)
{
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    PhysicsTaskRunner* runner = PhysicsTaskRunner::Get();
    ListCounts counts;
    for (auto& r : counts.runs)
        r = 0;
    for (int i = 0; i < 10; ++i) {
        PhysicsCallback c;
        c.userData = &counts;
        c.argument[0] = static_cast<uint8_t>(i);
        c.function = [](void* user, void* argument, void*, void*) {
            static_cast<ListCounts*>(user)->runs[*static_cast<uint8_t*>(argument)].fetch_add(1);
            std::this_thread::sleep_for(1ms);
        };
        ASSERT_TRUE(runner->List(i < 5 ? 0 : 2).Add(c));
    }
    for (int i = 0; i < 3; ++i) {
        PhysicsCallback c;
        c.userData = &counts;
        c.argument[0] = static_cast<uint8_t>(i);
        c.function = [](void* user, void* argument, void*, void*) {
            auto* counts = static_cast<ListCounts*>(user);
            counts->inOrder[*static_cast<uint8_t*>(argument)] = counts->order.fetch_add(1);
        };
        ASSERT_TRUE(runner->List(1).Add(c));
    }
    ASSERT_TRUE(system->Step());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(counts.runs[i].load(), 1) << i;
    EXPECT_EQ(counts.inOrder[0], 0);
    EXPECT_EQ(counts.inOrder[2], 2);
    ASSERT_TRUE(system->Step());
    EXPECT_EQ(counts.runs[7].load(), 2);

    // Removal moves the last record into the gap; an absent record changes nothing.
    PhysicsCallback first;
    first.userData = &counts;
    first.argument[0] = 0;
    runner->List(1).Remove(first);
    EXPECT_EQ(runner->List(1).Size(), 2u);
    EXPECT_EQ(runner->List(1).At(0).argument[0], 2);
    PhysicsCallback absent;
    runner->List(1).Remove(absent);
    EXPECT_EQ(runner->List(1).Size(), 2u);
}

TEST_F(PhysicsSystemTest, QueriesWaitWhileTheStepRuns)
{
    // A query taken while the kit steps must wait for the step: the step holds no world lock
    // then, and the origin is read unlocked.
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    struct Probe {
        std::atomic<bool> inStep{false};
        std::atomic<bool> lateWorkDone{false};
    } probe;
    PhysicsCallback late;
    late.userData = &probe;
    late.function = [](void* user, void*, void*, void*) {
        static_cast<Probe*>(user)->inStep = true;
        std::this_thread::sleep_for(100ms);
        static_cast<Probe*>(user)->lateWorkDone = true;
    };
    ASSERT_TRUE(PhysicsTaskRunner::Get()->List(3).Add(late));
    bool queryWaited = false;
    std::thread query([&] {
        while (!probe.inStep)
            std::this_thread::yield();
        PhysicsWorldQueryAccess access(ForLayerMask{1});
        queryWaited = probe.lateWorkDone.load();
        EXPECT_NE(access.GetReader(), nullptr);
    });
    ASSERT_TRUE(system->Step());
    query.join();
    EXPECT_TRUE(queryWaited);
    EXPECT_FALSE(system->IsSteppingGateRaised());
}

TEST_F(PhysicsSystemTest, LayerMasksChooseTheWorldAndLocks)
{
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    EXPECT_EQ(WorldIndexFromLayerMask(0x1), 0);
    EXPECT_EQ(WorldIndexFromLayerMask(0x8000), 0);
    EXPECT_EQ(WorldIndexFromLayerMask(0x10000 | 0xFFFF), 1);
    EXPECT_EQ(WorldIndexFromLayerMask(1ull << 41), 1);
    EXPECT_EQ(WorldIndexFromLayerMask(1ull << 42), 2);
    EXPECT_EQ(WorldIndexFromLayerMask(0), 2);
    PhysicsWorldPair* pair = system->GetWorldPair();
    {
        PhysicsWorldReadAccess access(ForLayerMask{0x10000 | 0xFFFF});
        EXPECT_EQ(access.WorldIndex(), 1);
        EXPECT_EQ(access.GetWorld(), pair->GetWorld(1));
        EXPECT_EQ(access.GetWritableWorld(), nullptr);
        EXPECT_EQ(access.GetWriter(), nullptr);
        EXPECT_FALSE(pair->GetLock(1)->TryLockExclusive());
        ASSERT_TRUE(pair->GetLock(0)->TryLockExclusive());
        pair->GetLock(0)->UnlockExclusive();
    }
    {
        PhysicsWorldReadAccess none(ForLayerMask{0});
        EXPECT_FALSE(none.HoldsLock());
        EXPECT_EQ(none.GetWorld(), nullptr);
        EXPECT_EQ(none.GetReader(), nullptr);
        ASSERT_TRUE(pair->GetLock(0)->TryLockExclusive());
        pair->GetLock(0)->UnlockExclusive();
        ASSERT_TRUE(pair->GetLock(1)->TryLockExclusive());
        pair->GetLock(1)->UnlockExclusive();
    }
    {
        PhysicsWorldWriteLock lock;
        EXPECT_EQ(lock.Access().GetWriter(), &pair->GetWorld(0)->GetWriter());
        EXPECT_FALSE(pair->GetLock(0)->TryLockShared());
    }
    EXPECT_TRUE(pair->GetLock(0)->TryLockShared());
    pair->GetLock(0)->UnlockShared();
}

TEST_F(PhysicsSystemTest, AWriterWaitsForTwoReaders)
{
    ASSERT_TRUE(system->CreateWorlds(SmallConfig()));
    std::atomic<int> readers{0};
    std::atomic<bool> release{false};
    std::atomic<bool> written{false};
    std::atomic<int> readersAtWrite{-1};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            PhysicsWorldReadAccess access(0);
            readers.fetch_add(1);
            while (!release)
                std::this_thread::yield();
            readers.fetch_sub(1);
        });
    while (readers != 2)
        std::this_thread::yield();
    threads.emplace_back([&] {
        PhysicsWorldWriteAccess access(0);
        readersAtWrite = readers.load();
        written = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(written.load());
    release = true;
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(readersAtWrite.load(), 0);
}

TEST_F(PhysicsSystemTest, BodyOwnerMapsInsertFindAndRemove)
{
    BodyOwnerRecord a{3, {reinterpret_cast<void*>(1), 1}, 0};
    BodyOwnerRecord b{4, {reinterpret_cast<void*>(2), 1}, 0};
    EXPECT_TRUE(system->InsertBodyOwner(1, 9, a));
    EXPECT_FALSE(system->InsertBodyOwner(1, 9, b));
    BodyOwnerRecord out;
    ASSERT_TRUE(system->FindBodyOwner(1, 9, &out));
    EXPECT_EQ(out.key, 4u);
    EXPECT_FALSE(system->FindBodyOwner(0, 9, &out));
    EXPECT_FALSE(system->InsertBodyOwner(2, 9, a));
    EXPECT_TRUE(system->RemoveBodyOwner(1, 9));
    EXPECT_FALSE(system->RemoveBodyOwner(1, 9));
    system->CollectGarbage();
    EXPECT_FALSE(system->HasLiveObjects());
}

}  // namespace

namespace {

TEST_F(PhysicsSystemTest, GarbageCollectionReleasesUnusedShapesAndTheOriginIsShared)
{
    kit::Shape* sphere = system->GetShapeBuilder()->CreateSphere(1.25f, 3);
    EXPECT_TRUE(system->HasLiveObjects());
    system->CollectGarbage();
    EXPECT_TRUE(system->HasLiveObjects());  // still held
    sphere->RemoveReference();
    system->CollectGarbage();
    EXPECT_FALSE(system->HasLiveObjects());

    system->SetOrigin(nullptr, {4, 5, 6}, {0, 0, 0});
    Matrix44 m;
    ASSERT_TRUE(GetPhysicsOriginTransform(&m));
    EXPECT_EQ(m.m[3][0], 4.0f);
    EXPECT_EQ(m.m[3][2], 6.0f);
}

}  // namespace

namespace {

// Serves blocks from the C heap up to a size limit and refuses larger ones.
class LimitedAllocator final : public Allocator {
public:
    explicit LimitedAllocator(uint64_t limit) : m_limit(limit) {}
    void* Allocate(uint64_t size, uint64_t alignment, void**) override
    {
        if (size > m_limit)
            return nullptr;
        return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 63) / 64 * 64);
    }
    void Free(void* pointer, uint64_t) override { std::free(pointer); }
    bool IsEmpty() override { return true; }
    uint64_t GetFreeBytes() override { return 0; }

private:
    uint64_t m_limit;
};

TEST(PhysicsWorldBuffers, ABufferThatCannotBeHadLeavesItsCapacityZero)
{
    PhysicsModule::Stop();
    auto* heap = new LimitedAllocator(64 * 1024);
    ASSERT_TRUE(PhysicsModule::Start(heap));
    ASSERT_EQ(StartPhysics(nullptr), kResultOk);
    PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    PhysicsWorldConfig config;
    config.bodyCapacity = 4096;
    config.motionCapacity = 1024;
    ASSERT_TRUE(system->CreateWorlds(config));
    {
        PhysicsWorldWriteAccess access(0);
        ASSERT_NE(access.GetWriter(), nullptr);
        EXPECT_EQ(access.GetReader()->BodyCapacity(), 0);
        kit::ShapeRef box = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(1, 1, 1)));
        kit::BodyDesc d;
        d.shape = box.Get();
        EXPECT_EQ(access.GetWriter()->CreateBody(d, true), kit::kInvalidBodyId);
    }
    EXPECT_TRUE(system->Step());
    StopPhysics();
    heap->Release();
}

}  // namespace
