#include "game/app/PracticeStageBridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/app/GameServiceListeners.h"
#include "game/world/WorldObject.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "save/GameData.h"
#include "story/EventBus.h"
#include "story/ScoreManager.h"
#include "world/MapManager.h"
#include "world/StageManager.h"

namespace {

struct HeardEvents final : GameEventListener, ScoreListener {
    void OnGameEvent(const GameEvent& event) override { events.push_back(event.GetEventId()); }
    void OnScoreReset() override { ++scoreResets; }
    std::vector<uint32_t> events;
    int scoreResets = 0;
};

class PracticeStageBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_mapManager = CreateWorldObject<MapManager>();
        g_eventBus = CreateWorldObject<EventBus>();
        g_scoreManager = CreateWorldObject<ScoreManager>();
        g_stageManager = CreateWorldObject<StageManager>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_playerController = CreateWorldObject<PlayerController>();
        g_gameData = CreateWorldObject<GameData>();
        g_featureRestrictions = CreateWorldObject<FeatureRestrictions>();
        g_gameConditionManager = CreateWorldObject<GameConditionManager>();
        g_practiceStageSystem = CreateWorldObject<PracticeStageSystem>();
        g_practiceStageWorld = &bridge;
        listeners.Attach();
        g_eventBus->AddListener(&heard);
        g_scoreManager->AddListener(&heard);
    }
    void TearDown() override
    {
        listeners.Detach();
        g_eventBus->RemoveListener(&heard);
        g_practiceStageWorld = nullptr;
        DestroyWorldObject(g_practiceStageSystem);
        DestroyWorldObject(g_gameConditionManager);
        DestroyWorldObject(g_featureRestrictions);
        DestroyWorldObject(g_gameData);
        DestroyWorldObject(g_playerController);
        DestroyWorldObject(g_partySystem);
        DestroyWorldObject(g_stageManager);
        DestroyWorldObject(g_scoreManager);
        DestroyWorldObject(g_eventBus);
        DestroyWorldObject(g_mapManager);
    }
    void Notify(void (StageListener::*notice)())
    {
        for (StageListener* listener : g_mapManager->GetListeners()) {
            (listener->*notice)();
        }
    }

    PracticeStageBridge bridge;
    GameServiceListeners listeners;
    HeardEvents heard;
};

TEST_F(PracticeStageBridgeTest, APracticeRoundThroughTheMapManager)
{
    g_mapManager->SetCurrentMapId(1234);
    ASSERT_TRUE(g_practiceStageSystem->Enter(PracticeReturnPoint{}));
    ASSERT_TRUE(g_mapManager->HasPendingTransition());
    EXPECT_EQ(g_mapManager->GetPendingTransition().mapId, PracticeStageSystem::kPracticeMapId);
    EXPECT_EQ(g_mapManager->GetPendingTransition().transitionKind, 19u);
    EXPECT_EQ(g_stageManager->GetHeldReleaseCount(), 1u);
    EXPECT_EQ(heard.scoreResets, 1);
    EXPECT_EQ(g_practiceStageSystem->GetReturnPoint().mapId, 1234u);
    EXPECT_FALSE(g_practiceStageSystem->Enter(PracticeReturnPoint{})) << "a second request waits for the first";
    g_mapManager->TakePendingTransition();

    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnMapSetUp(PracticeStageSystem::kPracticeMapId);
    }
    ASSERT_NE(g_practiceStageSystem->GetFlags() & PracticeStageSystem::kInStage, 0u);

    g_playerController->cooldowns.Start(5, 10.0f);
    g_featureRestrictions->SetRestriction(23, true);
    g_practiceStageSystem->Restart();
    EXPECT_NE(g_partySystem->Flags() & PracticeStageBridge::kPartyRestartFlag, 0u);
    EXPECT_EQ(g_mapManager->GetPendingTransition().entryId, PracticeStageSystem::kRestartEntryId);
    g_mapManager->TakePendingTransition();
    Notify(&StageListener::OnStageLoaded);
    EXPECT_TRUE(g_playerController->cooldowns.IsReady(5)) << "the cooldowns start over";
    EXPECT_FALSE(g_featureRestrictions->IsRestrictionSet(23));
    EXPECT_EQ(heard.events, (std::vector<uint32_t>{PracticeStageSystem::kEventReset}));

    ASSERT_TRUE(g_practiceStageSystem->Leave());
    EXPECT_EQ(g_mapManager->GetPendingTransition().mapId, 1234u);
    g_mapManager->TakePendingTransition();
    Notify(&StageListener::OnMapLoadStep15);
    EXPECT_EQ(g_practiceStageSystem->GetFlags() & PracticeStageSystem::kInStage, 0u);
    EXPECT_EQ(g_gameData->PracticeUseCounter().load(), 0);
    Notify(&StageListener::OnStageEntered);
    EXPECT_EQ(g_practiceStageSystem->GetFlags(), 0u);
}

TEST_F(PracticeStageBridgeTest, ConditionsComeFromTheGameConditions)
{
    EXPECT_FALSE(bridge.IsConditionMet(77));
    g_gameConditionManager->SetConditionMet(77, true);
    EXPECT_TRUE(bridge.IsConditionMet(77));
    float position[3], rotation[3];
    EXPECT_FALSE(bridge.GetControlledPlacement(position, rotation)) << "no controlled character";
    g_mapManager->SetState(2);
    EXPECT_FALSE(bridge.RequestTransition(MapTransitionRequest{})) << "refused while a map loads";
}

}  // namespace
