#include "entity/scene/SceneOptionList.h"

#include <gtest/gtest.h>

#include "ai/AiQueryDirector.h"
#include "entity/scene/SceneResultController.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "entity/scene/ScriptServices.h"
#include "game/world/WorldObject.h"
#include "story/BattleResultManager.h"
#include "story/GameplaySuspension.h"
#include "story/SceneScript.h"
#include "story/StageRules.h"

namespace {

class QueriedScript final : public SceneScript {
public:
    bool AnswerSceneQuery() override { return answer; }
    bool answer = false;
};

SceneOptionEntry Entry(int32_t kind, int32_t id, bool on, uint8_t a1 = 0, uint8_t a2 = 0, uint8_t b1 = 0, uint8_t b2 = 0)
{
    SceneOptionEntry entry;
    entry.scriptKind = kind;
    entry.scriptId = id;
    entry.on = on ? 1 : 0;
    entry.a1 = a1;
    entry.a2 = a2;
    entry.b1 = b1;
    entry.b2 = b2;
    return entry;
}

class SceneOptionListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, &allocator));
        options = SceneOptionList::Get();
        ASSERT_NE(options, nullptr);
        flags = ScriptRequestFlags::Get();
    }
    void TearDown() override { DestroyWorldObject(g_scriptSystem); }
    world_object_detail::DefaultAllocatorRef allocator;
    SceneOptionList* options = nullptr;
    ScriptRequestFlags* flags = nullptr;
};

TEST_F(SceneOptionListTest, OneEntryPerScriptAndAtMostFour)
{
    options->Update(Entry(1, 10, true));
    options->Update(Entry(1, 10, true));
    EXPECT_EQ(options->GetCount(), 1u) << "a script has one entry";
    for (int32_t id = 11; id <= 14; ++id) {
        options->Update(Entry(1, id, true));
    }
    EXPECT_EQ(options->GetCount(), 4u);
    EXPECT_EQ(options->GetEntry(3).scriptId, 13) << "a fifth script is not entered";

    options->enabled = false;
    options->Update(Entry(1, 10, false));
    EXPECT_EQ(options->GetCount(), 4u) << "a disabled list changes nothing";
    EXPECT_EQ(options->changed, 0);
}

TEST_F(SceneOptionListTest, WithdrawingAnEntryLeavesThePairItsScriptChooses)
{
    QueriedScript yes;
    yes.answer = true;
    QueriedScript no;
    g_scriptSystem->RegisterScript(2, 20, &yes);
    g_scriptSystem->RegisterScript(2, 21, &no);
    options->Update(Entry(2, 20, true, 5, 6, 7, 8));
    options->Update(Entry(2, 21, true, 15, 16, 17, 18));
    options->Update(Entry(2, 22, true, 25, 26, 27, 28));

    struct Case {
        int32_t id;
        uint8_t first;
        uint8_t second;
    };
    const Case cases[] = {
        {21, 18, 16},  // the query answers false: (B2, A2)
        {20, 7, 5},    // the query answers true: (B1, A1)
        {22, 1, 0},    // the script is gone
    };
    for (const Case& c : cases) {
        options->changed = 0;
        options->Update(Entry(2, c.id, false));
        EXPECT_EQ(options->changed, 1) << c.id;
        EXPECT_EQ(options->resultFirst, c.first) << c.id;
        EXPECT_EQ(options->resultSecond, c.second) << c.id;
    }
    EXPECT_EQ(options->GetCount(), 0u);

    options->changed = 0;
    options->Update(Entry(2, 30, false));
    EXPECT_EQ(options->changed, 0) << "withdrawing an absent entry does nothing";
}

TEST_F(SceneOptionListTest, WithdrawingClosesTheGap)
{
    for (int32_t id = 1; id <= 3; ++id) {
        options->Update(Entry(0, id, true));
    }
    options->Update(Entry(0, 1, false));
    ASSERT_EQ(options->GetCount(), 2u);
    EXPECT_EQ(options->GetEntry(0).scriptId, 2);
    EXPECT_EQ(options->GetEntry(1).scriptId, 3);
}

TEST_F(SceneOptionListTest, ReleasingTheLastSceneOptionRequestEmptiesTheList)
{
    RequestHolder* holder = nullptr;
    ASSERT_TRUE(flags->AddHolder(&holder));
    ASSERT_TRUE(flags->Request(&holder, 15));
    options->Update(Entry(0, 1, true));
    options->Update(Entry(0, 2, true));
    flags->Release(&holder, 15);
    EXPECT_EQ(options->GetCount(), 0u);
}

TEST_F(SceneOptionListTest, TheOptionSwitchStepsAPendingOptionAndDropsIt)
{
    SceneOptionSwitch& optionSwitch = options->optionSwitch;
    EXPECT_EQ(optionSwitch.status, SceneOptionSwitch::kIdleBit);
    optionSwitch.pending = 1;
    optionSwitch.second = 4;
    optionSwitch.value = 9;
    optionSwitch.ChangeState(1);
    EXPECT_EQ(optionSwitch.status, SceneOptionSwitch::kActiveBit);
    EXPECT_EQ(optionSwitch.pending, 0) << "entering the active state clears what was pending";
    EXPECT_EQ(optionSwitch.value, 0);

    optionSwitch.pending = 1;
    optionSwitch.second = 4;
    DeltaTimer timer;
    options->FrameUpdate(timer);
    EXPECT_EQ(optionSwitch.mode, 1);
    EXPECT_EQ(optionSwitch.pending, 1);
    options->FrameUpdate(timer);
    EXPECT_EQ(optionSwitch.mode, 0);
    EXPECT_EQ(optionSwitch.pending, 0);
    EXPECT_EQ(optionSwitch.second, 0);

    optionSwitch.mode = 1;
    optionSwitch.value = 3;
    optionSwitch.ChangeState(0);
    EXPECT_EQ(optionSwitch.status, SceneOptionSwitch::kIdleBit);
    EXPECT_EQ(optionSwitch.mode, 0);
    EXPECT_EQ(optionSwitch.value, 0) << "leaving the active state clears as on entering";
}

// The result controller's part in the list, its stage mode and its clean-up after the result.
class SceneResultOptionTest : public SceneOptionListTest {
protected:
    void SetUp() override
    {
        SceneOptionListTest::SetUp();
        g_battleResultManager = CreateWorldObject<BattleResultManager>();
        g_stageRules = CreateWorldObject<StageRules>();
        g_aiQueryDirector = CreateWorldObject<AiQueryDirector>();
        ASSERT_TRUE(flags->AddHolder(&script.requestKey));
        g_scriptSystem->RegisterScript(3, 30, &script);
        description.ownerKind = 3;
        description.ownerId = 30;
        description.a1 = 1;
        description.a2 = 2;
        description.b1 = 3;
        description.b2 = 4;
        SetGameplaySuspended(GameplaySuspension{});
    }
    void TearDown() override
    {
        DestroyWorldObject(g_aiQueryDirector);
        DestroyWorldObject(g_stageRules);
        DestroyWorldObject(g_battleResultManager);
        SceneOptionListTest::TearDown();
    }
    QueriedScript script;
    SceneResultDescription description;
};

TEST_F(SceneResultOptionTest, ArmingEntersTheScriptsOptionAndIdlingWithdrawsIt)
{
    script.answer = true;
    SceneResultController controller;
    controller.Start(&script.requestKey, description);
    EXPECT_EQ(options->GetCount(), 0u);
    controller.ChangeState(SceneResultController::kArmed);
    ASSERT_EQ(options->GetCount(), 1u);
    EXPECT_EQ(options->GetEntry(0).scriptKind, 3);
    EXPECT_EQ(options->GetEntry(0).scriptId, 30);
    EXPECT_EQ(options->GetEntry(0).b2, 4);
    controller.ChangeState(SceneResultController::kResult);
    EXPECT_EQ(options->GetCount(), 1u) << "the entry stays while the result shows";
    controller.ChangeState(SceneResultController::kIdleAgain);
    EXPECT_EQ(options->GetCount(), 0u);
    EXPECT_EQ(options->changed, 1);
    EXPECT_EQ(options->resultFirst, 3);
    EXPECT_EQ(options->resultSecond, 1);
    EXPECT_FALSE(flags->IsHeldBy(&script.requestKey, 15));
}

TEST_F(SceneResultOptionTest, StageModeTellsTheStageRulesInsteadOfRequestingAResult)
{
    description.useStageRules = 1;
    SceneResultController controller;
    controller.Start(&script.requestKey, description);
    controller.ChangeState(SceneResultController::kResult);
    EXPECT_EQ(g_stageRules->lastEvent, 5);
    EXPECT_FALSE(flags->IsHeldBy(&script.requestKey, 2));
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 0);
    EXPECT_FALSE(controller.IsResultBusy());
    g_stageRules->state = 3;
    EXPECT_FALSE(controller.IsResultBusy()) << "state 3 without a result object";
    g_stageRules->hasResultObject = true;
    EXPECT_TRUE(controller.IsResultBusy());
    g_stageRules->state = 0;
    g_battleResultManager->RequestResult(7, 0, 0, nullptr);
    EXPECT_TRUE(controller.IsResultBusy()) << "otherwise the result manager's busy state";
}

TEST_F(SceneResultOptionTest, TheResumeEventClearsPooledObjectsAndSuspendsGameplay)
{
    struct Case {
        uint8_t keepObjects;
        uint8_t keepQueries;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        g_scriptSystem->SetPooledObjectCount(5);
        g_aiQueryDirector->pooledObjects.pooledCount = 6;
        g_aiQueryDirector->pooledObjects.pendingCount = 2;
        SetGameplaySuspended(GameplaySuspension{});
        description.waitForEvent = 1;
        description.keepObjects = c.keepObjects;
        description.keepQueries = c.keepQueries;
        SceneResultController controller;
        controller.Start(&script.requestKey, description);
        controller.ChangeState(SceneResultController::kResult);
        controller.OnGameEvent(SceneResultController::kResumeEvent);
        EXPECT_EQ(g_scriptSystem->GetPooledObjectCount(), c.keepObjects ? 5u : 0u);
        EXPECT_EQ(g_aiQueryDirector->pooledObjects.pooledCount, c.keepQueries ? 6u : 0u);
        EXPECT_EQ(g_aiQueryDirector->pooledObjects.pendingCount, c.keepQueries ? 2u : 0u);
        EXPECT_EQ(GetGameplaySuspension().suspend, 1);
        EXPECT_EQ(GetGameplaySuspension().interrupt, 1);
        controller.ChangeState(SceneResultController::kIdle);
    }
    SetGameplaySuspended(GameplaySuspension{});
    SceneResultController notWaiting;
    notWaiting.Start(&script.requestKey, description);
    notWaiting.OnGameEvent(SceneResultController::kResumeEvent);
    EXPECT_EQ(GetGameplaySuspension().suspend, 0) << "only a waiting controller cleans up";
}

}  // namespace
