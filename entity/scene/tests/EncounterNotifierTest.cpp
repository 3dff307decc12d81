#include "entity/scene/EncounterNotifier.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/GameConditionManager.h"
#include "story/EventBus.h"
#include "story/StageModeSystem.h"
#include "story/StageRules.h"
#include "ui/HudNotices.h"

namespace {

using namespace script_node_test;

class EventRecorder final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override
    {
        ids.push_back(event.GetEventId());
        params.push_back(event.GetParam1());
    }
    std::vector<uint32_t> ids;
    std::vector<int64_t> params;
};

constexpr int32_t kEncounter = 31;

// A row whose list of `count` 32-bit values (or 8-byte entries) starts at word `at`.
std::vector<uint8_t> RowWithList(std::vector<uint32_t> words, uint32_t at, std::vector<uint32_t> list)
{
    words.resize(at, 0);
    words.insert(words.end(), list.begin(), list.end());
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

class EncounterNotifierTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        extraTables = {112, 553, 893, 946};
        ScriptNodeFixture::SetUp();
        g_eventBus = CreateWorldObject<EventBus>();
        g_eventBus->AddListener(&events);
        g_gameConditionManager = CreateWorldObject<GameConditionManager>();
        g_hudNotices = &hud;
        // Task rows: {content, ?, category, condition, ..., [16] offset, [17] count} then the values.
        TableWriter tasks(1);
        tasks.AddRow({1}, RowWithList({0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 1}, 18, {kEncounter}));
        tasks.AddRow({2}, RowWithList({0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 2}, 18, {kEncounter, 0}));
        tasks.AddRow({3}, RowWithList({0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 2}, 18, {kEncounter, 0}));
        tasks.AddRow({4}, RowWithList({0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 2}, 18, {kEncounter, 1}));
        tasks.AddRow({5}, RowWithList({0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 2}, 18, {kEncounter, 2}));
        tasks.AddRow({6}, RowWithList({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72, 1}, 18, {kEncounter}));
        Fill(112, tasks);
        // Notices: [2] offset, [3] count, [4] type, [5] kind; the list {tag 454, encounter}.
        TableWriter notices(1);
        notices.AddRow({10}, RowWithList({0, 0, 24, 1, 1, 3}, 6, {454, kEncounter}));
        notices.AddRow({11}, RowWithList({0, 0, 24, 1, 2, 3}, 6, {454, kEncounter}));
        notices.AddRow({12}, RowWithList({0, 0, 24, 1, 1, 8}, 6, {454, 99}));  // counter notices of
        notices.AddRow({13}, RowWithList({0, 0, 24, 1, 1, 2}, 6, {454, 99}));  // another encounter
        Fill(893, notices);
        TableWriter kinds(1);
        kinds.AddRow({2}, TableWriter::Record({0, 902}));
        kinds.AddRow({3}, TableWriter::Record({0, 900}));
        kinds.AddRow({8}, TableWriter::Record({0, 901}));
        Fill(946, kinds);
        for (uint32_t id = 1; id <= 6; ++id) {
            ScriptTaskKey key;
            key.words[0] = id;
            key.words[1] = kEncounter;
            g_scriptSystem->GetTaskTable().Define(key);
        }
    }
    void TearDown() override
    {
        g_hudNotices = nullptr;
        DestroyWorldObject(g_gameConditionManager);
        DestroyWorldObject(g_eventBus);
        ScriptNodeFixture::TearDown();
    }
    EncounterNotifier* Make(bool hasNotice = true, bool defer = false)
    {
        EncounterDescription description;
        description.phaseCount = 3;
        description.encounterId = kEncounter;
        description.hasNotice = hasNotice;
        description.deferNotice = defer;
        return EncounterNotifier::Create(description);
    }
    EventRecorder events;
    HudNotices hud;
};

TEST_F(EncounterNotifierTest, PhaseZeroGetsNoPhaseTasksAndFallbacksFillTheRest)
{
    EncounterNotifier* notifier = Make();
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->startTasks.count, 1u);
    EXPECT_EQ(notifier->endTasks.count, 1u);
    EXPECT_EQ(notifier->phases[0].tasks.count, 0u) << "rows of categories 7 and 18 for phase 0 are not taken";
    ASSERT_EQ(notifier->phases[1].tasks.count, 1u);
    EXPECT_EQ(notifier->phases[1].tasks.rows[0], 4);
    ASSERT_EQ(notifier->phases[2].tasks.count, 1u);
    EXPECT_EQ(notifier->phases[2].tasks.rows[0], 5) << "the fallback category";
    EXPECT_FALSE(notifier->phases[0].noticeEnabled);
    EXPECT_TRUE(notifier->phases[1].noticeEnabled);
    EXPECT_EQ(notifier->phases[1].notices[0], 11);
    notifier->Release();
}

TEST_F(EncounterNotifierTest, StartWinAndEndAreBroadcastOnce)
{
    EncounterNotifier* notifier = Make();
    notifier->Start();
    notifier->Start();
    EXPECT_EQ(events.ids, (std::vector<uint32_t>{EncounterNotifier::kEventStarted}));
    EXPECT_EQ(events.params.front(), kEncounter);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].noticeId, 900);
    EXPECT_TRUE(notifier->startTasks.handles[0].IsRunning());

    notifier->End(true);
    notifier->End(true);
    EXPECT_EQ(events.ids, (std::vector<uint32_t>{EncounterNotifier::kEventStarted, EncounterNotifier::kEventWon}));
    EXPECT_TRUE(notifier->endTasks.handles[0].IsRunning());
    EXPECT_FLOAT_EQ(notifier->noticeDelay, 180.0f);

    notifier->Start();
    notifier->End(false);
    EXPECT_EQ(events.ids.back(), EncounterNotifier::kEventEnded);
    EXPECT_EQ(events.ids.size(), 4u);
    notifier->Release();
}

TEST_F(EncounterNotifierTest, ADeferredStartNoticeShowsOnTheFirstUpdateAfterTheHold)
{
    int pending = 0;
    g_questManager->pendingDisplay = &pending;
    EncounterNotifier* notifier = Make(true, true);
    notifier->Start();
    EXPECT_TRUE(hud.shown.empty());
    DeltaTimer timer;
    notifier->Update(timer);
    EXPECT_TRUE(hud.shown.empty());
    g_questManager->pendingDisplay = nullptr;
    notifier->Update(timer);
    EXPECT_EQ(hud.shown.size(), 1u);
    notifier->Update(timer);
    EXPECT_EQ(hud.shown.size(), 1u);
    notifier->Release();
}

TEST_F(EncounterNotifierTest, ASecondPhaseNoticeShowsNothingButStillPushesTheHudValue)
{
    hud.objectiveDisplayActive = true;
    EncounterNotifier* notifier = Make();
    notifier->ShowPhaseNotice(1, 5);
    notifier->ShowPhaseNotice(1, 6);
    EXPECT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.objectiveValues, (std::vector<int32_t>{5, 6}));
    notifier->phases[1].closed = true;
    notifier->ShowPhaseNotice(1, 7);
    EXPECT_EQ(hud.objectiveValues.size(), 2u);
    notifier->Release();
}

TEST_F(EncounterNotifierTest, CounterNoticesCountTheStageAndItsScript)
{
    g_stageRules = CreateWorldObject<StageRules>();
    g_stageModeSystem = CreateWorldObject<StageModeSystem>();
    g_stageRules->currentCount = 4;
    g_stageModeSystem->currentNumber = 6;
    g_scriptSystem->stageScript.present = true;
    g_scriptSystem->stageScript.count = 2;
    ShowEncounterNotice(12, 0);
    ASSERT_FALSE(hud.shown.empty());
    EXPECT_EQ(hud.shown.back().noticeId, 901);
    EXPECT_EQ(hud.shown.back().kind, HudNotices::kCounter);
    EXPECT_EQ(hud.shown.back().value, 5) << "the stage rules' count + 1";
    EXPECT_EQ(hud.shown.back().total, 3) << "the stage script's count + 1";
    EXPECT_EQ(hud.counterTotal, 2);
    g_scriptSystem->stageScript.present = false;
    ShowEncounterNotice(12, 0);
    EXPECT_EQ(hud.shown.back().total, 1) << "without a stage script its count is 0";
    ShowEncounterNotice(13, 0);
    EXPECT_EQ(hud.shown.back().noticeId, 902);
    EXPECT_EQ(hud.shown.back().value, 7) << "the stage mode's number + 1";
    EXPECT_EQ(hud.shown.back().total, 0);
    DestroyWorldObject(g_stageModeSystem);
    DestroyWorldObject(g_stageRules);
}

}  // namespace
