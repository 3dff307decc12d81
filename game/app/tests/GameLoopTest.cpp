#include "game/app/GameLoop.h"

#include "render/movie/MovieRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "entity/core/Entity.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/EntityManager.h"
#include "game/jobs/JobTable.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/app/GameLoopHooks.h"
#include "game/loop/WorldSystem.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNodePool.h"

namespace {

struct Call {
    int id;
    int64_t delta;
    double timeScale;
};
std::vector<Call> g_calls;

struct Recorder {
    int id;
    static void Run(void* self, DeltaTimer& timer)
    {
        g_calls.push_back({static_cast<Recorder*>(self)->id, timer.delta, timer.timeScale});
    }
};

DeltaTimer FrameTimer()
{
    DeltaTimer timer;
    timer.delta = 5000;
    timer.timeScale = 0.5;
    return timer;
}

class PhaseRunner : public ::testing::Test {
protected:
    PhaseRunner() { g_calls.clear(); }

    PhaseNode& Add(uint32_t phase, Recorder& recorder)
    {
        PhaseNode* node = loop.AddPhaseNode(phase);
        node->Delegate().BindObjectFunction(&recorder, &Recorder::Run);
        return *node;
    }

    GameLoop loop;
    FrameClockState& applied = loop.Clock().applied;
};

TEST_F(PhaseRunner, HoldOverrideFixedStepAndChannels)
{
    Recorder held{1}, heldRuns{2}, highBit{3}, plain{4}, channels{5};
    Add(10, held).AddHoldFlag(3);
    Add(10, heldRuns).AddHoldFlag(3).SetRunsWhileHeld();
    Add(5, highBit).AddHoldMask(1u << 20);  // bits above 16 never hold
    Add(20, plain);
    Add(20, channels).AddChannels(0, 1);
    applied.channelFactors[0] = 0.5f;
    applied.channelFactors[1] = 0.25f;
    applied.channelFactors[2] = 4.0f;
    applied.holdFlags = (1u << 3) | (1u << 20);

    DeltaTimer timer = FrameTimer();
    loop.RunPhases(timer);
    // Phase order, then node order; the held node without the flag is skipped.
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].id, 3);
    EXPECT_EQ(g_calls[0].delta, 5000);
    EXPECT_EQ(g_calls[1].id, 2);
    EXPECT_EQ(g_calls[1].delta, 0);           // held, runs anyway with no time
    EXPECT_EQ(g_calls[1].timeScale, 0.5);     // and the frame's own scale
    EXPECT_EQ(g_calls[2].id, 4);
    EXPECT_EQ(g_calls[2].timeScale, 1.0);     // no channels: exactly 1.0
    EXPECT_EQ(g_calls[3].id, 5);
    EXPECT_EQ(g_calls[3].timeScale, 0.125);   // product of channels 0 and 1 only

    // A positive override holds nothing.
    g_calls.clear();
    applied.overrideCounter = 1;
    loop.RunPhases(timer);
    ASSERT_EQ(g_calls.size(), 5u);
    EXPECT_EQ(g_calls[1].id, 1);
    EXPECT_EQ(g_calls[1].delta, 5000);

    // Fixed step: every unheld node gets the step and keeps the frame's scale; negative gives 0.
    g_calls.clear();
    applied.overrideCounter = 0;
    applied.fixedStepFlag = 1;
    applied.fixedStep = 0.01f;
    loop.RunPhases(timer);
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].delta, 3000);
    EXPECT_EQ(g_calls[0].timeScale, 0.5);
    EXPECT_EQ(g_calls[1].delta, 0);  // held runs with 0 even in fixed step
    g_calls.clear();
    applied.fixedStep = -0.5f;
    loop.RunPhases(timer);
    EXPECT_EQ(g_calls[0].delta, 0);
}

TEST_F(PhaseRunner, UnboundNodesAreSkipped)
{
    Recorder kept{1};
    loop.AddPhaseNode(7);  // never bound
    PhaseNode& unbound = Add(7, kept);
    Add(7, kept);
    unbound.Unbind();
    DeltaTimer timer = FrameTimer();
    loop.RunPhases(timer);
    EXPECT_EQ(g_calls.size(), 1u);
}

// A world system that fails its data-ready answer a set number of times.
struct FlakySystem : WorldSystem {
    int dataReadyFailures = 0;
    int dataReadyCalls = 0;
    int startCalls = 0;
    bool ready = true;
    bool OnDataReady() override { ++dataReadyCalls; return dataReadyFailures-- <= 0; }
    bool IsReady() override { return ready; }
    bool Start() override { ++startCalls; return true; }
};

class BuiltLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop.AddWorldSystem(system);
        ASSERT_TRUE(loop.BuildWorldSystems(&hooks, 2));
    }
    void TearDown() override { loop.Shutdown(); }

    // One platform frame: the game frame, then the render side (which submits job 75).
    bool Frame(bool renderHook = true)
    {
        DeltaTimer timer;
        timer.Start();
        const bool ran = loop.Update(timer);
        if (renderHook) {
            loop.SubmitRendererFrameJob();
        }
        return ran;
    }

    GameLoopHooks hooks;
    FlakySystem systemStorage;
    FlakySystem* system = &systemStorage;
    GameLoop loop;
};

TEST_F(BuiltLoop, StartupStatesInOrderUntilRunning)
{
    EXPECT_EQ(loop.GetStartupState(), GameLoop::kWaitingForData);
    EXPECT_TRUE(loop.Clock().requested.holdFlags & 1u);
    EXPECT_TRUE(loop.Clock().applied.holdFlags & 1u);

    system->dataReadyFailures = 2;
    system->ready = false;
    std::vector<int> seen;
    for (int frame = 0; frame < 12; ++frame) {
        Frame();
        if (seen.empty() || seen.back() != loop.GetStartupState()) {
            seen.push_back(loop.GetStartupState());
        }
        if (frame == 8) {
            system->ready = true;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 5, 4, 6, 7}));
    EXPECT_EQ(system->dataReadyCalls, 3);  // failed twice, retried each frame
    EXPECT_EQ(system->startCalls, 1);
    EXPECT_FALSE(loop.Clock().requested.holdFlags & 1u);  // the start pass let go of hold flag 0
    EXPECT_FALSE(loop.Clock().applied.holdFlags & 1u);    // and phase 141 applied it
}

struct CountingHooks : GameLoopHooks {
    int updates = 0;
    void Update(DeltaTimer&) override { ++updates; }
};

TEST(GameLoopHooksTest, GameSideFrameHookRunsOnceAFrameOnceRunning)
{
    CountingHooks hooks;
    GameLoop loop;
    ASSERT_TRUE(loop.BuildWorldSystems(&hooks, 2));
    for (int frame = 0; frame < 12; ++frame) {
        DeltaTimer timer;
        timer.Start();
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    // Held by hold flag 0 until the start pass; from then on once per frame.
    EXPECT_GT(hooks.updates, 0);
    EXPECT_LT(hooks.updates, 12);
    const int before = hooks.updates;
    DeltaTimer timer;
    timer.Start();
    loop.Update(timer);
    EXPECT_EQ(hooks.updates, before + 1);
    loop.Shutdown();
}

TEST_F(BuiltLoop, FocusLostBeforeRunningTakesEffectOnEntry)
{
    loop.OnFocusChanged(false, true, nullptr);
    loop.OnFocusChanged(false, false, nullptr);  // regained before running: no trace
    for (int frame = 0; frame < 8; ++frame) Frame();
    ASSERT_EQ(loop.GetStartupState(), GameLoop::kRunning);
    EXPECT_FALSE(loop.Clock().requested.holdFlags & 2u);

    loop.OnFocusChanged(true, false, nullptr);
    EXPECT_TRUE(loop.Clock().requested.holdFlags & 2u);
    loop.OnFocusChanged(false, false, nullptr);
    EXPECT_FALSE(loop.Clock().requested.holdFlags & 2u);
}

// A movie player that only keeps its state.
class StateOnlyPlayer final : public MoviePlayer {
public:
    explicit StateOnlyPlayer(int32_t state) : state(state) {}
    int32_t GetState() const override { return state; }
    Result Pause() override { state = 4; return 0; }
    Result Resume() override { state = kStatePlaying; return 0; }
    int32_t state;
};

TEST_F(BuiltLoop, FocusLossPausesPlayingMoviesAndTheReturnResumesThemUnlessHeld)
{
    const bool ownRegistry = g_movieRegistry == nullptr;
    if (ownRegistry) {
        g_movieRegistry = CreateWorldObject<MovieRegistry>();
    }
    StateOnlyPlayer playing(MoviePlayer::kStatePlaying);
    StateOnlyPlayer ready(2);
    ASSERT_TRUE(g_movieRegistry->Add(&playing));
    ASSERT_TRUE(g_movieRegistry->Add(&ready));
    for (int frame = 0; frame < 8; ++frame) Frame();
    ASSERT_EQ(loop.GetStartupState(), GameLoop::kRunning);

    loop.OnFocusChanged(true, false, nullptr);
    EXPECT_EQ(playing.state, 4);
    EXPECT_EQ(ready.state, 2) << "only playing players pause";
    loop.OnFocusChanged(false, false, nullptr);
    EXPECT_EQ(playing.state, MoviePlayer::kStatePlaying);

    loop.OnFocusChanged(true, false, nullptr);
    loop.Clock().applied.SetHoldFlag(2);
    loop.OnFocusChanged(false, false, nullptr);
    EXPECT_EQ(playing.state, 4) << "held movies stay paused";

    g_movieRegistry->Remove(&playing);
    g_movieRegistry->Remove(&ready);
    if (ownRegistry) {
        DestroyWorldObject(g_movieRegistry);
    }
}

TEST_F(BuiltLoop, FocusKeptLostBeforeRunningSetsHoldOnEntry)
{
    loop.OnFocusChanged(true, false, nullptr);
    for (int frame = 0; frame < 8; ++frame) Frame();
    ASSERT_EQ(loop.GetStartupState(), GameLoop::kRunning);
    EXPECT_TRUE(loop.Clock().requested.holdFlags & 2u);
}

TEST_F(BuiltLoop, FramesWithoutTheRenderHookDoNotBlockTheLateJoin)
{
    // Frames alternate with and without the render side; every one must come back.
    auto frames = std::async(std::launch::async, [this] {
        for (int frame = 0; frame < 20; ++frame) {
            Frame(/*renderHook=*/frame % 3 == 0);
        }
    });
    ASSERT_EQ(frames.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "a frame blocked on the late join";
    EXPECT_EQ(loop.GetStartupState(), GameLoop::kRunning);
}

TEST(GameLoopFrames, RegisteredStepsRunEveryFrameWithJobsCycling)
{
    // A job body (the game data step: job 82, joined at 361) and a call (phase 162).
    static int bodyRuns, callRuns;
    bodyRuns = callRuns = 0;
    FrameDelegate body, call;
    body.BindPlain([](DeltaTimer&) { ++bodyRuns; });
    call.BindPlain([](DeltaTimer&) { ++callRuns; });
    RegisterFrameStep(FrameStep::kGameDataStep, body);
    RegisterFrameStep(FrameStep::kEntityManagerUpdate, call);
    GameLoop loop;
    ASSERT_TRUE(loop.BuildWorldSystems(nullptr, 2));
    ClearFrameStepRegistrations();
    for (int frame = 0; frame < 5; ++frame) {
        DeltaTimer timer;
        timer.Start();
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
    }
    EXPECT_EQ(bodyRuns, 5);
    EXPECT_EQ(callRuns, 5);
    loop.Shutdown();
}

}  // namespace

namespace {

// Records how many entities are left when the systems start to shut down.
struct EntityCountingHooks : GameLoopHooks {
    uint32_t entitiesAtShutdown = UINT32_MAX;
    void BeginShutdown() override
    {
        entitiesAtShutdown = g_entityManager != nullptr ? g_entityManager->GetEntityCount() : UINT32_MAX;
    }
};

TEST(GameLoopEntityTest, PhaseStepsRunTheEntityManagerAndShutdownDestroysEveryEntityFirst)
{
    SceneNodePoolParameters parameters;
    parameters.capacity = 1024;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    EntityCountingHooks hooks;
    GameLoop loop;
    EntityManager* manager = CreateWorldObject<EntityManager>(256u);
    g_entityManager = manager;
    loop.AddWorldSystem(manager);
    ASSERT_TRUE(loop.BuildWorldSystems(&hooks, 2));
    EntityCreateInfo request;
    request.originId = 6u << 24;  // no data row needed
    g_entityManager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
    ASSERT_NE(g_entityManager->CreateEntityNow(request), nullptr);
    g_entityManager->QueueCreateEntity(request);
    DeltaTimer timer;
    timer.Start();
    loop.Update(timer);  // phase 162 carries the queued creation out
    loop.SubmitRendererFrameJob();
    EXPECT_EQ(g_entityManager->GetEntityCount(), 2u);
    loop.Shutdown();
    EXPECT_EQ(hooks.entitiesAtShutdown, 0u);
    DestroyWorldObject(manager);
    SceneNodePool::Destroy();
}

}  // namespace

namespace {

// Records what a held handle names when the systems start to shut down.
struct HandleCheckingHooks : GameLoopHooks {
    EntityHandle* handle = nullptr;
    EntityId idAtShutdown = kNoEntity;
    uint32_t mappedAtShutdown = UINT32_MAX;
    void BeginShutdown() override
    {
        idAtShutdown = handle->GetId();
        mappedAtShutdown = g_entityHandleRegistry->GetMappedHandleCount();
    }
};

TEST(GameLoopEntityTest, ShutdownResetsEveryHandleBeforeTheSystemsStop)
{
    SceneNodePoolParameters parameters;
    parameters.capacity = 1024;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    HandleCheckingHooks hooks;
    GameLoop loop;
    EntityManager* manager = CreateWorldObject<EntityManager>(256u);
    g_entityManager = manager;
    EntityHandleRegistry* registry = CreateWorldObject<EntityHandleRegistry>();
    g_entityHandleRegistry = registry;
    loop.AddWorldSystem(manager);
    loop.AddWorldSystem(registry);
    ASSERT_TRUE(loop.BuildWorldSystems(&hooks, 2));
    EntityCreateInfo request;
    request.originId = 6u << 24;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{request.originId, 0, 0});
    Entity* entity = manager->CreateEntityNow(request);
    ASSERT_NE(entity, nullptr);
    EntityHandleRef held = registry->AcquireHandle(entity->GetId());
    hooks.handle = held.Get();
    DeltaTimer timer;
    timer.Start();
    loop.Update(timer);  // phase 163 merges the new handle into the map
    loop.SubmitRendererFrameJob();
    ASSERT_EQ(registry->GetMappedHandleCount(), 1u);
    loop.Shutdown();
    EXPECT_EQ(hooks.idAtShutdown, kNoEntity);
    EXPECT_EQ(hooks.mappedAtShutdown, 0u);
    EXPECT_EQ(held->GetEntity(), nullptr);
    held.Reset();
    DestroyWorldObject(registry);
    DestroyWorldObject(manager);
    SceneNodePool::Destroy();
}

}  // namespace
