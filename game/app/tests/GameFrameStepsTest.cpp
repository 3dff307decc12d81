#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/EqsSystem.h"
#include "data/resource/ResourceCache.h"
#include "entity/core/EntityAnchor.h"
#include "entity/core/EntityManager.h"
#include "game/app/GameFrameSteps.h"
#include "game/app/GameLoop.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/GameFrameClock.h"
#include "game/world/WorldObject.h"
#include "gameplay/AttachedObjectSystem.h"
#include "platform/core/DeltaTimer.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "ui/UiStartUp.h"
#include "physics/CollisionQueryManager.h"
#include "vfx/EffectManager.h"
#include "world/PlacedObjectRegistry.h"
#include "tools/content/TestTableSet.h"

#include <cstring>

namespace {

// A timer of `seconds` at time scale 1.
DeltaTimer TimerOf(double seconds)
{
    DeltaTimer timer;
    timer.delta = static_cast<int64_t>(seconds * 300000.0);
    return timer;
}

// The UI steps with the systems they look at, made and removed around each test.
class UiStepFixture : public ::testing::Test {
protected:
    void SetUp() override { g_uiStartUp = CreateWorldObject<UiStartUp>(); }
    void TearDown() override
    {
        DestroyWorldObject(g_uiStartUp);
        if (g_entityAnchor != nullptr) {
            DestroyWorldObject(g_entityAnchor);
        }
    }

    // One frame's two UI steps; returns the UI frame updates after the first and after both.
    std::pair<uint64_t, uint64_t> Frame()
    {
        const uint64_t before = g_uiStartUp->GetFrameUpdateCount();
        DeltaTimer timer = TimerOf(0.02);
        UpdateUiFirst(&loop, timer);
        const uint64_t first = g_uiStartUp->GetFrameUpdateCount() - before;
        UpdateUiSecond(&loop, timer);
        return {first, g_uiStartUp->GetFrameUpdateCount() - before};
    }

    GameLoop loop;
};

TEST_F(UiStepFixture, UiUpdatesOnceAFrameAtTheFirstStepWhenTheAnchorIsIdle)
{
    g_entityAnchor = CreateWorldObject<EntityAnchor>();
    loop.SetStartupState(GameLoop::kRunning);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{1, 1}));
        EXPECT_FALSE(loop.IsUiUpdated());
    }
    EXPECT_NEAR(g_uiStartUp->GetUiSeconds(), 0.06, 1e-6);
}

TEST_F(UiStepFixture, WithoutAnAnchorTheSecondStepUpdatesTheUi)
{
    loop.SetStartupState(GameLoop::kRunning);
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{0, 1}));
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{0, 1}));
}

TEST_F(UiStepFixture, BeforeTheGameRunsTheUiIsNotUpdated)
{
    g_entityAnchor = CreateWorldObject<EntityAnchor>();
    loop.SetStartupState(GameLoop::kWaitingForSystems);
    DeltaTimer timer = TimerOf(0.02);
    UpdateUiFirst(&loop, timer);
    EXPECT_TRUE(loop.IsUiUpdated());  // set anyway, so the second step does nothing
    UpdateUiSecond(&loop, timer);
    EXPECT_EQ(g_uiStartUp->GetFrameUpdateCount(), 0u);
    EXPECT_FALSE(loop.IsUiUpdated());
    // Without the UI start-up object nothing runs either.
    DestroyWorldObject(g_uiStartUp);
    g_uiStartUp = CreateWorldObject<UiStartUp>();
    loop.SetStartupState(GameLoop::kRunning);
    DestroyWorldObject(g_uiStartUp);
    UpdateUiFirst(&loop, timer);
    UpdateUiSecond(&loop, timer);
    g_uiStartUp = CreateWorldObject<UiStartUp>();
}

// An anchor row (data table 329) whose base part exists, applied to make the anchor active.
class ActiveAnchorFixture : public UiStepFixture {
protected:
    void SetUp() override
    {
        UiStepFixture::SetUp();
        ASSERT_TRUE(tables.Open({329}));
        TableWriter rows(1);
        std::vector<uint32_t> words(15, 0);
        words[3] = 500;  // the base part's layout id
        std::vector<uint8_t> record(words.size() * 4);
        std::memcpy(record.data(), words.data(), record.size());
        rows.AddRow({1}, record);
        ASSERT_TRUE(tables.Fill(329, rows));
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        g_placedObjectRegistry->SetMainPart(500, PlacedObjectPart{});
        g_entityAnchor = CreateWorldObject<EntityAnchor>();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_entityAnchor);
        DestroyWorldObject(g_placedObjectRegistry);
        tables.Close();
        UiStepFixture::TearDown();
    }

    TestTableSet tables;
};

TEST_F(ActiveAnchorFixture, WhileTheAnchorSwaysTheUiWaitsForTheSecondStep)
{
    loop.SetStartupState(GameLoop::kRunning);
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{1, 1}));
    g_entityAnchor->ApplyRow(1, false);
    ASSERT_TRUE(g_entityAnchor->IsActive());
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{0, 1}));
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{0, 1}));
    g_entityAnchor->Release();
    EXPECT_EQ(Frame(), (std::pair<uint64_t, uint64_t>{1, 1}));
}

TEST(GameFrameStepTest, OverrideCounterLastsTheFramesItWasSetTo)
{
    GameLoop loop;
    FrameDelegate apply;
    ASSERT_TRUE(BindGameFrameStep(FrameStep::kGameFrameClockApplyRequestedState, loop, apply));
    GameFrameClock& clock = loop.Clock();
    clock.requested.SetHoldFlag(0);
    clock.requested.overrideCounter = 3;
    std::vector<bool> held;
    for (int frame = 0; frame < 5; ++frame) {
        DeltaTimer timer;
        apply.Invoke(timer);
        held.push_back(clock.IsHeld(0));
    }
    EXPECT_EQ(held, (std::vector<bool>{false, false, false, true, true}));
}

TEST(GameFrameStepTest, BackgroundListsAreLimitedFromCloseToOpen)
{
    g_resourceCache = CreateWorldObject<ResourceCache>();
    g_entityManager = CreateWorldObject<EntityManager>(16);
    DeltaTimer timer;
    OpenBackgroundRequestLists(timer);
    EXPECT_FALSE(g_entityManager->GetRenderModelRequests().IsBudgetLimited());
    EXPECT_FALSE(g_entityManager->GetModelSetBuilds().IsBudgetLimited());
    CloseBackgroundRequestLists(timer);
    EXPECT_TRUE(g_resourceCache->IsBudgetLimited());
    EXPECT_TRUE(g_entityManager->GetRenderModelRequests().IsBudgetLimited());
    EXPECT_TRUE(g_entityManager->GetModelSetBuilds().IsBudgetLimited());
    FinishBackgroundRequestLists(timer);  // nothing runs: returns at once, still limited
    EXPECT_TRUE(g_entityManager->GetRenderModelRequests().IsBudgetLimited());
    OpenBackgroundRequestLists(timer);
    EXPECT_FALSE(g_entityManager->GetRenderModelRequests().IsBudgetLimited());
    EXPECT_FALSE(g_entityManager->GetModelSetBuilds().IsBudgetLimited());
    DestroyWorldObject(g_entityManager);
    DestroyWorldObject(g_resourceCache);

    // Without the systems the steps do nothing.
    CloseBackgroundRequestLists(timer);
    FinishBackgroundRequestLists(timer);
    OpenBackgroundRequestLists(timer);
}

// Records the order of the script runtime's frame calls.
struct RecordingScriptPart final : ScriptListener {
    RecordingScriptPart(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void FrameUpdate(DeltaTimer&) override { log->push_back(name + " " + std::to_string(runningState)); }
    std::vector<std::string>* log;
    std::string name;
};

TEST(GameFrameStepTest, ScriptListenersSeeTheRunningStateAfterTheSubManagers)
{
    g_scriptSystem = CreateWorldObject<ScriptSystem>();
    std::vector<std::string> log;
    RecordingScriptPart sub0(&log, "sub0"), sub3(&log, "sub3"), first(&log, "first"), second(&log, "second");
    g_scriptSystem->SetSubManager(0, &sub0);
    g_scriptSystem->SetSubManager(3, &sub3);
    g_scriptSystem->AddListener(&first);
    g_scriptSystem->AddListener(&second);
    g_scriptSystem->SetRunningState(2);
    DeltaTimer timer;
    UpdateScriptListeners(nullptr, timer);
    EXPECT_EQ(log, (std::vector<std::string>{"sub0 0", "sub3 0", "first 2", "second 2"}));
    DestroyWorldObject(g_scriptSystem);
    UpdateScriptListeners(nullptr, timer);
    UpdateScripts(nullptr, timer);
    UpdateScriptsLate(nullptr, timer);
}

TEST(GameFrameStepTest, LateScriptStepAdvancesTheQuestTimedPart)
{
    g_questManager = CreateWorldObject<QuestManager>();
    DeltaTimer timer = TimerOf(0.5);
    UpdateScriptsLate(nullptr, timer);
    EXPECT_EQ(g_questManager->timedPart.elapsed, 0.0f);  // no timed part active
    g_questManager->stateWord = QuestManager::kStateTimed;
    UpdateScriptsLate(nullptr, timer);
    EXPECT_FLOAT_EQ(g_questManager->timedPart.elapsed, 0.5f);
    EXPECT_EQ(g_questManager->stateWord, QuestManager::kStateTimed);  // the updating bit is cleared again
    g_questManager->stateWord = QuestManager::kStateTimedPaused;
    UpdateScriptsLate(nullptr, timer);
    EXPECT_FLOAT_EQ(g_questManager->timedPart.elapsed, 0.5f);
    g_questManager->stateWord = QuestManager::kStateTimed;
    g_questManager->flags = QuestManager::kFlagHoldTimedPart;
    UpdateScriptsLate(nullptr, timer);
    EXPECT_FLOAT_EQ(g_questManager->timedPart.elapsed, 0.5f);
    DestroyWorldObject(g_questManager);
}

struct CountingQuery final : EqsQueryInstance {
    void Poll() override { ++polls; }
    int polls = 0;
};

struct RecordingLink final : EntityLink {
    explicit RecordingLink(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void FrameUpdate(DeltaTimer&) override { log->push_back("update " + name); }
    void Place(bool immediate) override { log->push_back("place " + name + (immediate ? " now" : "")); }
    std::vector<std::string>* log;
    std::string name;
};

TEST(GameFrameStepTest, QueriesAndEntityLinks)
{
    g_eqsSystem = CreateWorldObject<EqsSystem>();
    CountingQuery polling, idle;
    polling.state = EqsQueryInstance::kPolling;
    g_eqsSystem->queries = {&polling, &idle};
    DeltaTimer timer;
    UpdateAiAndQueries(nullptr, timer);
    UpdateAiAndQueries(nullptr, timer);
    EXPECT_EQ(polling.polls, 2);
    EXPECT_EQ(idle.polls, 0);
    EXPECT_EQ(g_eqsSystem->frameCounter, 2u);
    DestroyWorldObject(g_eqsSystem);
    UpdateAiAndQueries(nullptr, timer);

    g_attachedObjectSystem = CreateWorldObject<AttachedObjectSystem>();
    std::vector<std::string> log;
    RecordingLink a(&log, "a"), b(&log, "b");
    b.flags = EntityLink::kFlagPlaceEarly;
    g_attachedObjectSystem->links = {&a, &b};
    PlaceFlaggedEntityLinks(timer);
    UpdateEntityLinks(timer);
    EXPECT_EQ(log, (std::vector<std::string>{"place b", "update a", "update b"}));
    DestroyWorldObject(g_attachedObjectSystem);
    PlaceFlaggedEntityLinks(timer);
    UpdateEntityLinks(timer);
}

TEST(GameFrameStepTest, BackgroundJobsWithoutAGeneralPoolRunInPlace)
{
    // No platform application: the routines run at the start step and nothing is left to wait
    // for, so the wait steps return at once (also without a start, and without the managers).
    WaitCollisionBackgroundJob();
    WaitEffectBackgroundJob();
    g_collisionQueryManager = CreateWorldObject<CollisionQueryManager>();
    g_effectManager = CreateWorldObject<EffectManager>();
    WaitCollisionBackgroundJob();
    for (int frame = 0; frame < 3; ++frame) {
        StartCollisionBackgroundJob();
        StartEffectBackgroundJob();
        EXPECT_FALSE(g_collisionQueryManager->IsBackgroundJobTracked());
        EXPECT_FALSE(g_effectManager->IsBackgroundJobTracked());
        WaitCollisionBackgroundJob();
        WaitEffectBackgroundJob();
    }
    DestroyWorldObject(g_effectManager);
    DestroyWorldObject(g_collisionQueryManager);
    StartCollisionBackgroundJob();
    StartEffectBackgroundJob();
}

// The whole graph: once the game runs, the UI is updated exactly once per frame.
TEST(GameFrameGraphTest, UiFrameUpdateRunsOncePerFrame)
{
    g_uiStartUp = CreateWorldObject<UiStartUp>();
    g_entityAnchor = CreateWorldObject<EntityAnchor>();
    GameLoop loop;
    ASSERT_TRUE(loop.BuildWorldSystems(nullptr, 2));
    for (int frame = 0; frame < 12 && loop.GetStartupState() != GameLoop::kRunning; ++frame) {
        DeltaTimer timer;
        timer.Start();
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
        if (loop.GetStartupState() != GameLoop::kRunning) {
            EXPECT_EQ(g_uiStartUp->GetFrameUpdateCount(), 0u);
        }
    }
    ASSERT_EQ(loop.GetStartupState(), GameLoop::kRunning);
    // The frame that reached the running state may have updated the UI already (once).
    const uint64_t base = g_uiStartUp->GetFrameUpdateCount();
    EXPECT_LE(base, 1u);
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        DeltaTimer timer;
        timer.Start();
        loop.Update(timer);
        loop.SubmitRendererFrameJob();
        EXPECT_EQ(g_uiStartUp->GetFrameUpdateCount(), base + frame);
    }
    loop.Shutdown();
    DestroyWorldObject(g_entityAnchor);
    DestroyWorldObject(g_uiStartUp);
}

}  // namespace
