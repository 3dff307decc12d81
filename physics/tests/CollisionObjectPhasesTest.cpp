#include "game/loop/FrameTime.h"
#include "host/thread/HostThread.h"
#include "platform/core/Clock.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/core/Result.h"
#include "game/loop/GameFrameClock.h"
#include "physics/CollisionQueryManager.h"
#include "physics/DeferredBody.h"
#include "physics/HeightSampleSource.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Records what the deferred bodies ask of their body interface; no world behind it.
class RecordingBodies final : public PhysicsBodyInterface {
public:
    RecordingBodies() : PhysicsBodyInterface(nullptr, nullptr) {}
    bool AddBody(BodyKey key, CollisionFilter filter, const BodyShapeDesc& desc) override
    {
        added.push_back(desc);
        filters.push_back(filter);
        keys.push_back(key);
        return true;
    }
    bool RemoveBody(BodyKey) override { ++removed; return true; }
    bool SetBodyTransform(BodyKey, const Vector3& position, const Vector3&, uint8_t) override
    {
        moves.push_back(position);
        return true;
    }
    bool RequestSupportCheck(BodyKey) override { ++supportChecks; return true; }
    bool AddToWorld(BodyKey) override { ++addedToWorld; return true; }
    bool RemoveFromWorld(BodyKey) override { ++removedFromWorld; return true; }

    std::vector<BodyShapeDesc> added;
    std::vector<CollisionFilter> filters;
    std::vector<BodyKey> keys;
    std::vector<Vector3> moves;
    int removed = 0;
    int supportChecks = 0;
    int addedToWorld = 0;
    int removedFromWorld = 0;
};

class CollisionObjectPhasesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.InitializePools()); }
    void TearDown() override { manager.Shutdown(); }

    DeferredBody* Sphere(float radius, const Vector3& at, bool queued = false)
    {
        DeferredBody* body = queued ? manager.CreateQueuedBody(&bodies, owner) : manager.CreateDeferredBody(&bodies, owner);
        ShapeDesc shape;
        shape.SetSphere(radius, 7);
        body->Setup(shape, ShapeChildProperties{}, 10.0f, WorldPosition{nullptr, at}, Vector3{});
        return body;
    }

    RecordingBodies bodies;
    CollisionQueryManager manager;
    CollisionBodyOwner owner{9, {0, 0}, 0, nullptr, 0, 0};
};

TEST_F(CollisionObjectPhasesTest, ABodyIsCreatedScaledAtTheNextPassWithTheLayersItHasThen)
{
    DeferredBody* body = Sphere(0.5f, {1, 2, 3});
    body->SetScale(2.0f);
    // Switched off before its first pass: created with enabled = false, no separate call.
    body->SetLayerEnabled(4, false);
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 1u);
    const BodyShapeDesc& desc = bodies.added[0];
    EXPECT_EQ(desc.kind, BodyShapeDesc::kSphere);
    EXPECT_FLOAT_EQ(desc.params.sphere.radius, 1.0f);
    EXPECT_EQ(desc.surfaceAttribute, 7u);
    EXPECT_EQ(desc.motionKind, 1u);
    EXPECT_EQ(desc.enabled, 0);
    EXPECT_FLOAT_EQ(desc.position[2], 3.0f);
    EXPECT_EQ(bodies.keys[0], body->GetBodyKey());
    EXPECT_EQ(bodies.addedToWorld + bodies.removedFromWorld, 0);
    EXPECT_EQ(manager.GetDirtyCount(), 0u);

    // Two changes in one frame list the body once and sync it once.
    body->MoveTo(WorldPosition{nullptr, {4, 0, 0}}, Vector3{});
    body->MoveTo(WorldPosition{nullptr, {5, 0, 0}}, Vector3{});
    EXPECT_EQ(manager.GetDirtyCount(), 1u);
    manager.SyncObjects();
    ASSERT_EQ(bodies.moves.size(), 1u);
    EXPECT_FLOAT_EQ(bodies.moves[0].x, 5.0f);
    EXPECT_EQ(bodies.supportChecks, 1);

    // A new scale rebuilds the body with the scaled size.
    body->SetScale(3.0f);
    manager.SyncObjects();
    EXPECT_EQ(bodies.removed, 1);
    ASSERT_EQ(bodies.added.size(), 2u);
    EXPECT_FLOAT_EQ(bodies.added[1].params.sphere.radius, 1.5f);

    // Nothing changed: nothing is listed and a pass does nothing.
    manager.SyncObjects();
    EXPECT_EQ(bodies.added.size(), 2u);
    body->Release();
    EXPECT_EQ(bodies.removed, 2) << "the last release removes the body";
}

TEST_F(CollisionObjectPhasesTest, TheCreationQueueMakesAtLeast101BodiesAFrame)
{
    std::vector<DeferredBody*> queued;
    for (int i = 0; i < 500; ++i)
        queued.push_back(Sphere(0.5f, {float(i), 0, 0}, true));
    EXPECT_EQ(manager.GetCreationQueueLength(), 500u);
    // The budget is spent from the start: 101 made, the rest wait.
    EXPECT_EQ(manager.DrainCreationQueue(std::chrono::steady_clock::now() - std::chrono::seconds(1)), 101u);
    EXPECT_EQ(bodies.added.size(), 101u);
    EXPECT_EQ(manager.GetCreationQueueLength(), 399u);
    EXPECT_EQ(queued[100]->GetFlags() & DeferredBody::kQueued, 0u);
    EXPECT_NE(queued[101]->GetFlags() & DeferredBody::kQueued, 0u);
    // While paused nothing is made; without a budget the queue empties.
    manager.SetSuspended(true);
    EXPECT_EQ(manager.DrainCreationQueue(std::nullopt), 0u);
    manager.SetSuspended(false);
    EXPECT_EQ(manager.DrainCreationQueue(std::nullopt), 399u);
    EXPECT_EQ(bodies.added.size(), 500u);
    for (DeferredBody* body : queued)
        body->Release();
}

TEST_F(CollisionObjectPhasesTest, DistanceActivationTogglesLayer18StrictlyInsideTheRadius)
{
    DeferredBody* body = Sphere(0.5f, {10, 0, 0});
    manager.AddToActivationList(body);
    EXPECT_EQ(manager.GetActivationListLength(), 0u) << "radius 0: nothing is listed";
    manager.SetActivationRadius(10.0f);
    manager.SetActivationFocus(WorldPosition{nullptr, {0, 0, 0}});
    manager.AddToActivationList(body);
    manager.AddToActivationList(body);
    EXPECT_EQ(manager.GetActivationListLength(), 1u);

    manager.UpdateActivation();
    EXPECT_FALSE(body->IsLayerEnabled(CollisionQueryManager::kActivationLayer)) << "exactly at the radius is outside";
    body->MoveTo(WorldPosition{nullptr, {9.9f, 0, 0}}, Vector3{});
    manager.UpdateActivation();
    EXPECT_TRUE(body->IsLayerEnabled(CollisionQueryManager::kActivationLayer));

    // A body released deferred is detached: activation leaves it off.
    manager.ReleaseBodyDeferred(body, body, 0);
    body->SetLayerEnabled(CollisionQueryManager::kActivationLayer, false);
    manager.UpdateActivation();
    EXPECT_FALSE(body->IsLayerEnabled(CollisionQueryManager::kActivationLayer));
    body->Release();
    manager.DrainReleaseQueue();
    EXPECT_EQ(manager.GetActivationListLength(), 0u) << "a body that goes leaves the list";
}

TEST_F(CollisionObjectPhasesTest, AppendsWhileTheActivationJobWalksTheListAreSafe)
{
    manager.SetActivationRadius(50.0f);
    std::vector<DeferredBody*> all;
    for (int i = 0; i < 2000; ++i)
        all.push_back(Sphere(0.5f, {float(i % 100), 0, 0}));
    std::atomic<bool> done{false};
    std::thread job([&] {
        while (!done.load())
            manager.UpdateActivation();
    });
    for (DeferredBody* body : all)
        manager.AddToActivationList(body);
    done.store(true);
    job.join();
    manager.UpdateActivation();
    EXPECT_EQ(manager.GetActivationListLength(), 2000u);
    EXPECT_TRUE(all[10]->IsLayerEnabled(CollisionQueryManager::kActivationLayer));
    EXPECT_FALSE(all[60]->IsLayerEnabled(CollisionQueryManager::kActivationLayer));
    for (DeferredBody* body : all)
        body->Release();
}

TEST_F(CollisionObjectPhasesTest, ObjectIdsSkipZeroWhenTheCounterWraps)
{
    manager.SetObjectIdCounterForTesting(~0ull - 1);
    DeferredBody* a = manager.CreateDeferredBody(nullptr, owner);
    DeferredBody* b = manager.CreateDeferredBody(nullptr, owner);
    EXPECT_EQ(a->GetObjectId(), ~0ull);
    EXPECT_EQ(b->GetObjectId(), 1u);
    a->Release();
    b->Release();
}

// A source whose surface answers name the attribute they were asked with.
class EchoSource final : public HeightSampleSource {
public:
    bool QueryCell(int32_t, int32_t, float*, uint32_t*) const override { return false; }
    void GetResolution(int32_t* c, int32_t* r) const override { *c = *r = 0; }
    void GetHeightRange(float* l, float* h) const override { *l = *h = 0.0f; }
    void GetBlockRange(int32_t, int32_t, float* l, float* h) const override { *l = *h = 0.0f; }
    uint32_t GetSurfaceId(uint32_t attribute) const override { return attribute + 1; }
    uint32_t GetSurfaceColour(uint32_t attribute) const override { return attribute + 2; }
    float GetSurfaceValue(uint32_t attribute) const override { return float(attribute) / 2.0f; }
};

TEST_F(CollisionObjectPhasesTest, ChildPropertiesComeFromPartsSourcesOrTheDefaults)
{
    CollisionPartRecord parts[2];
    parts[0].surfaceId = 11;
    parts[0].userValue = 0x5;
    parts[1].surfaceId = 12;
    parts[1].surfaceValue = 0.25f;
    const void* pointers[2] = {&parts[0], &parts[1]};
    ShapeChildProperties defaults;
    defaults.surfaceId = 99;
    const float scale[3] = {1, 1, 1};
    DeferredBody* custom = manager.CreateDeferredBody(&bodies, owner);
    ShapeDesc shape;
    shape.SetCustomShape(nullptr, scale, false, false, true, false, false);
    custom->SetupWithParts(shape, defaults, pointers, 2, 10.0f, WorldPosition{}, Vector3{}, false);
    EXPECT_EQ(custom->GetChildSurfaceId(0), 11u);
    EXPECT_EQ(custom->GetChildUserValue(0), 0x105u) << "flag bit 2 marks part user values";
    EXPECT_FLOAT_EQ(custom->GetChildSurfaceValue(1), 0.25f);
    EXPECT_EQ(custom->GetChildSurfaceId(2), 99u) << "past the parts: the defaults";
    EXPECT_EQ(custom->GetChildSurfaceId(static_cast<uint32_t>(-1)), 99u);

    EchoSource source;
    const float offset[3] = {0, 0, 0};
    ShapeDesc field;
    field.SetHeightField(offset, 2.0f, &source);
    DeferredBody* terrain = manager.CreateDeferredBody(&bodies, owner);
    terrain->Setup(field, defaults, 10.0f, WorldPosition{}, Vector3{});
    EXPECT_EQ(terrain->GetChildSurfaceId(40), 41u);
    EXPECT_EQ(terrain->GetChildSurfaceColour(40), 42u);
    EXPECT_FLOAT_EQ(terrain->GetChildSurfaceValue(40), 20.0f);
    EXPECT_EQ(terrain->GetChildUserValue(40), 0u);
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 2u);
    EXPECT_EQ(bodies.added[0].kind, BodyShapeDesc::kResource);
    EXPECT_EQ(bodies.added[0].tableCount, 2);
    EXPECT_EQ(bodies.added[1].kind, BodyShapeDesc::kHeightField);
    EXPECT_FLOAT_EQ(bodies.added[1].params.heightField.scale[0], 2.0f);
    EXPECT_EQ(bodies.added[1].surfaceAttribute, 255u);
    custom->Release();
    terrain->Release();
}

}  // namespace

namespace {

TEST_F(CollisionObjectPhasesTest, ABoundedReleaseDrainStopsPastAThousandOnceTheStepBudgetIsSpent)
{
    const bool startedClock = GetPlatformClock() == nullptr && StartClock() == kResultOk;
    ASSERT_NE(GetPlatformClock(), nullptr);
    GameFrameClock clock;
    GameFrameClock* const previous = g_gameFrameClock;
    g_gameFrameClock = &clock;
    std::vector<DeferredBody*> released;
    for (int i = 0; i < 1500; ++i) {
        DeferredBody* body = Sphere(0.5f, {float(i), 0, 0});
        manager.ReleaseBodyDeferred(body, body, 0);
        body->Release();
    }
    // Before the first frame a drain is unbounded; afterwards a frame whose step started long
    // ago releases 1000 and leaves the rest.
    clock.stepStart = ReadFrameClock() - 300000;  // a second ago
    manager.SetBoundedRelease();
    manager.DrainReleaseQueue();
    EXPECT_EQ(manager.GetReleaseQueueLength(), 500u);
    EXPECT_EQ(bodies.removed, 1000) << "the first thousand went, with their bodies";
    // With budget left the rest goes.
    clock.stepStart = ReadFrameClock();
    manager.DrainReleaseQueue();
    EXPECT_EQ(manager.GetReleaseQueueLength(), 0u);
    g_gameFrameClock = previous;
    if (startedClock)
        StopClock();
}

TEST_F(CollisionObjectPhasesTest, TheSettleJobMakesEveryWaitingBodyWhilePaused)
{
    std::vector<DeferredBody*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(Sphere(0.5f, {float(i), 0, 0}, i % 2 == 0));
    manager.SetLoadPaused(true);
    manager.SyncObjects();
    EXPECT_TRUE(bodies.added.empty()) << "paused: the frame passes do nothing";
    manager.StartSettleJob();  // no pool: at once
    EXPECT_FALSE(manager.IsSettleJobRunning());
    EXPECT_EQ(bodies.added.size(), 300u);
    EXPECT_EQ(manager.GetCreationQueueLength() + manager.GetDirtyCount(), 0u);
    EXPECT_TRUE(manager.IsSuspended()) << "the loader lowers the flag, not the job";
    manager.SetLoadPaused(false);
    for (DeferredBody* body : made)
        body->Release();
}

}  // namespace

namespace {

TEST_F(CollisionObjectPhasesTest, ASettleJobOnAPoolRunsOnceAndReportsWhenItIsDone)
{
    JobWorkerPool workers;
    ASSERT_TRUE(workers.Start(host::kThreadPriorityNormal, 1, 0));
    manager.SetSettlePool(&workers);
    std::vector<DeferredBody*> made;
    for (int i = 0; i < 400; ++i)
        made.push_back(Sphere(0.5f, {float(i), 0, 0}, true));
    manager.SetLoadPaused(true);
    manager.StartSettleJob();
    manager.StartSettleJob();  // one at a time: a second start while it runs does nothing
    for (int wait = 0; wait < 5000 && manager.IsSettleJobRunning(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(manager.IsSettleJobRunning());
    EXPECT_EQ(bodies.added.size(), 400u);
    EXPECT_EQ(manager.GetCreationQueueLength(), 0u);
    manager.SetLoadPaused(false);
    manager.SetSettlePool(nullptr);
    for (DeferredBody* body : made)
        body->Release();
    workers.Stop();
}

}  // namespace
