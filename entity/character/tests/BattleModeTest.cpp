#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AiCharacterSide.h"
#include "ai/AiGroupRegistry.h"
#include "ai/AiQueryDirector.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/ModelSetComponent.h"
#include "game/services/TargetPoint.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "save/GameData.h"
#include "story/Money.h"
#include "story/PlayRecordManager.h"
#include "story/ScriptSystem.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kPartyRow = 40;     // side 1
constexpr uint32_t kRichRow = 42;      // hostile, byte 32 = 2000000
constexpr uint32_t kKindOneRow = 43;   // hostile of engagement kind 1

// Records the events of the bus: the event id and every argument as "kind=value".
class EventLog final : public GameEventListener {
public:
    void OnGameEvent(const GameEvent& event) override
    {
        std::string line = std::to_string(event.GetEventId());
        for (uint32_t i = 1; i < event.GetArgumentCount(); ++i) {
            line += " " + std::to_string(event.GetArgument(i).kind) + "=" + std::to_string(event.GetArgument(i).value);
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

class BattleListener final : public CharacterCombatListener {
public:
    void OnBattleStarted() override { ++started; }
    void OnBattleEnded() override { ++ended; }
    void OnDefeated() override { ++defeated; }
    void OnDefeatedQuietly() override { ++quiet; }
    int started = 0;
    int ended = 0;
    int defeated = 0;
    int quiet = 0;
};

class BattleMode : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {45};
        CharacterModelFixture::SetUp();
        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Word(32, 250).Build());
        characters.AddRow({kPartyRow}, CharacterRecord(2).Word(8, 1).Build());
        characters.AddRow({kRichRow}, CharacterRecord(2).Word(32, 2000000).Build());
        characters.AddRow({kKindOneRow}, CharacterRecord(2).Byte(180, 1).Build());
        Fill(26, characters);
        // Level 0: kind-2 characters pay the value at byte 12 times their row's byte 32.
        TableWriter levels(1);
        levels.AddRow({1}, RowBytes(32).Word(12, 100000).Build());
        Fill(45, levels);

        g_eventBus->AddListener(&events);
        g_playerController = CreateWorldObject<PlayerController>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_featureRestrictions = CreateWorldObject<FeatureRestrictions>();
        g_aiGroupRegistry = CreateWorldObject<AiGroupRegistry>();
        g_aiQueryDirector = CreateWorldObject<AiQueryDirector>();
        g_gameData = CreateWorldObject<GameData>();
        SetCharacterAiSide(&AiCharacterSide::Get());
    }
    void TearDown() override
    {
        SetCharacterAiSide(nullptr);
        DestroyWorldObject(g_gameData);
        DestroyWorldObject(g_aiQueryDirector);
        DestroyWorldObject(g_aiGroupRegistry);
        DestroyWorldObject(g_featureRestrictions);
        DestroyWorldObject(g_partySystem);
        DestroyWorldObject(g_playerController);
        g_gameData = nullptr;
        g_aiQueryDirector = nullptr;
        g_aiGroupRegistry = nullptr;
        g_featureRestrictions = nullptr;
        g_partySystem = nullptr;
        g_playerController = nullptr;
        CharacterModelFixture::TearDown();
    }

    CharacterCombatComponent* Combatant(uint32_t row, BattleListener* listener = nullptr)
    {
        Entity* entity = Build(CharacterRequest(row));
        auto* combat = entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
        if (combat != nullptr && listener != nullptr) {
            combat->AddListener(listener);
        }
        return combat;
    }

    EventLog events;
};

TEST_F(BattleMode, EnteringAndLeavingFireTheirEventsOnceAndOtherChangesNothing)
{
    BattleListener listener;
    CharacterCombatComponent* combat = Combatant(kHostileRow, &listener);
    ASSERT_NE(combat, nullptr);
    Entity* entity = combat->GetEntity();
    entity->layoutId = 77;
    const std::string id = std::to_string(entity->GetId());

    combat->SetBattleMode(0);
    EXPECT_TRUE(events.lines.empty()) << "setting the current mode fires nothing";
    combat->SetBattleMode(3);
    EXPECT_EQ(combat->battleMode, 3);
    EXPECT_EQ(events.lines, std::vector<std::string>{"2006 5=" + id + " 6=77"});
    EXPECT_EQ(listener.started, 1);
    combat->SetBattleMode(3);
    combat->SetBattleMode(2);
    combat->SetBattleMode(3);
    EXPECT_EQ(events.lines.size(), 1u) << "2 <-> 3 fires nothing";
    EXPECT_EQ(listener.started, 1);
    combat->SetBattleMode(0);
    EXPECT_EQ(events.lines.back(), "2007 5=" + id + " 6=77");
    EXPECT_EQ(listener.ended, 1);

    // Refused: alerted, nothing fired; 1 -> 0 fires no end event.
    combat->flags |= CharacterCombatComponent::kFlagNoBattle;
    combat->SetBattleMode(3);
    EXPECT_EQ(combat->battleMode, 1) << "a refused entry stays alerted";
    combat->SetBattleMode(0);
    EXPECT_EQ(events.lines.size(), 2u);
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(listener.ended, 1);
}

TEST_F(BattleMode, EntryIsRefusedForEachReasonInTurn)
{
    CharacterCombatComponent* combat = Combatant(kPartyRow);
    ASSERT_NE(combat, nullptr);
    const uint32_t id = combat->GetEntity()->GetId();
    EXPECT_TRUE(combat->CanEnterBattle());
    g_featureRestrictions->SetRestriction(32, true);
    EXPECT_FALSE(combat->CanEnterBattle()) << "feature 32 restricted";
    g_featureRestrictions->SetRestriction(32, false);
    g_playerController->holdParty = 1;
    EXPECT_FALSE(combat->CanEnterBattle()) << "the party is held and this is not the controlled character";
    g_playerController->controlledEntityId = id;
    EXPECT_TRUE(combat->CanEnterBattle()) << "the controlled character may";
    g_playerController->holdParty = 0;
    g_playerController->exemptEntityIds[1] = id;
    EXPECT_FALSE(combat->CanEnterBattle()) << "the second exempt id counts while the first is 0";
    g_playerController->exemptEntityIds[0] = id + 1;
    EXPECT_TRUE(combat->CanEnterBattle());
    combat->battleParameters->SetDefeated();
    EXPECT_FALSE(combat->CanEnterBattle()) << "defeated";
}

TEST_F(BattleMode, TheEngageDelayIsAlwaysBelowOneSecond)
{
    CharacterCombatComponent* combat = Combatant(kHostileRow);
    ASSERT_NE(combat, nullptr);
    for (int i = 0; i < 2000; ++i) {
        combat->SetBattleMode(2);
        ASSERT_GE(combat->engageDelay, 0.0f);
        ASSERT_LT(combat->engageDelay, 1.0f);
        combat->SetBattleMode(0);
    }
}

TEST_F(BattleMode, AGroupAlertDrawsTheOtherMembersAfterTheirDelay)
{
    BattleListener second;
    CharacterCombatComponent* first = Combatant(kHostileRow);
    CharacterCombatComponent* other = Combatant(kHostileRow, &second);
    CharacterCombatComponent* quick = Combatant(kHostileRow);
    ASSERT_NE(quick, nullptr);
    quick->engageImmediately = 1;
    AiGroup* group = g_aiGroupRegistry->CreateGroup(9);
    for (auto* member : {first, other, quick}) {
        group->AddMember(member->GetEntity()->GetId());
    }
    first->SetBattleMode(3);
    EXPECT_EQ(group->engaged, 1);
    EXPECT_EQ(other->battleMode, 2) << "drawing";
    EXPECT_EQ(quick->battleMode, 3) << "engages at once";
    EXPECT_EQ(second.started, 1) << "2 counts as in battle";
    const float delay = other->engageDelay;
    other->Update(delay * 0.5f);
    EXPECT_EQ(other->battleMode, 2);
    other->Update(delay);
    EXPECT_EQ(other->battleMode, 3);
    EXPECT_EQ(other->engageDelay, 0.0f);
    EXPECT_EQ(second.started, 1) << "2 -> 3 fires nothing";
}

TEST_F(BattleMode, ContactWithTheLeaderEngagesEvenAnEngagementKindOneHostile)
{
    CharacterCombatComponent* hostile = Combatant(kKindOneRow);
    CharacterCombatComponent* leader = Combatant(kPartyRow);
    ASSERT_NE(hostile, nullptr);
    ASSERT_NE(leader, nullptr);
    const uint32_t leaderId = leader->GetEntity()->GetId();
    EXPECT_FALSE(hostile->ShouldEngage()) << "kind 1 never engages by proximity";
    hostile->NotifyContact(leaderId);
    EXPECT_FALSE(hostile->HasFlag(CharacterCombatComponent::kFlagEngagePending)) << "the leader is not the party's yet";
    g_partySystem->SetLeaderId(leaderId);
    g_featureRestrictions->SetRestriction(31, true);
    hostile->NotifyContact(leaderId);
    EXPECT_FALSE(hostile->HasFlag(CharacterCombatComponent::kFlagEngagePending)) << "feature 31 restricted";
    g_featureRestrictions->SetRestriction(31, false);
    hostile->NotifyContact(leaderId);
    EXPECT_TRUE(hostile->HasFlag(CharacterCombatComponent::kFlagEngagePending));
    hostile->Update(0.016f);
    EXPECT_EQ(hostile->battleMode, 3);
    EXPECT_FALSE(hostile->HasFlag(CharacterCombatComponent::kFlagEngagePending));
}

TEST_F(BattleMode, APartyCharacterLeavesWithItsGroupUnlessAScriptHoldsTheBattle)
{
    CharacterCombatComponent* ally = Combatant(kPartyRow);
    ASSERT_NE(ally, nullptr);
    g_aiGroupRegistry->CreateGroup(1)->AddMember(ally->GetEntity()->GetId());
    ally->SetBattleMode(3);
    g_scriptSystem = CreateWorldObject<ScriptSystem>();
    g_scriptSystem->battleHold = 1;
    ally->Update(0.016f);
    EXPECT_EQ(ally->battleMode, 3) << "the script system holds the battle";
    g_scriptSystem->battleHold = 0;
    ally->Update(0.016f);
    EXPECT_EQ(ally->battleMode, 0) << "its group is not engaged";
    DestroyWorldObject(g_scriptSystem);
    g_scriptSystem = nullptr;
}

TEST_F(BattleMode, DefeatPaysMoneyAndFiresTheLoudOrQuietEvent)
{
    BattleListener listener;
    CharacterCombatComponent* hostile = Combatant(kHostileRow, &listener);
    ASSERT_NE(hostile, nullptr);
    hostile->rewardA = 12;
    hostile->SetBattleMode(3);
    Entity* entity = hostile->GetEntity();
    entity->placedObjectHandle = 0x5000000001ull;
    hostile->battleParameters->SetDefeated();
    hostile->Update(0.016f);
    EXPECT_TRUE(hostile->HasFlag(CharacterCombatComponent::kFlagDefeatHandled));
    EXPECT_EQ(hostile->battleMode, 0);
    EXPECT_EQ(listener.defeated, 1);
    // 100000 x 250 / 100 = 250000, at full rate without a progress record.
    EXPECT_EQ(g_gameData->SaveBlocks().money, 250000u);
    EXPECT_EQ(g_aiQueryDirector->pendingRewards, std::vector<uint32_t>{12});
    const std::string id = std::to_string(entity->GetId());
    EXPECT_EQ(events.lines.back(), "2004 5=" + id + " 6=0 7=" + std::to_string(0x5000000001ull) + " 2=" + std::to_string(kHostileRow));
    hostile->Update(0.016f);
    EXPECT_EQ(listener.defeated, 1) << "flag 0x1 keeps the update from defeating it again";

    // The progress record's row takes 80 of the 100 percent.
    g_playRecordManager = CreateWorldObject<PlayRecordManager>();
    g_playRecordManager->SetCurrentRow(hostile->battleParameters->GetCharacterRow());
    EXPECT_EQ(hostile->ComputeMoneyAward(), 50000u);
    DestroyWorldObject(g_playRecordManager);
    g_playRecordManager = nullptr;

    BattleListener quietListener;
    CharacterCombatComponent* spawned = Combatant(kHostileRow, &quietListener);
    ASSERT_NE(spawned, nullptr);
    spawned->Defeat(true);
    EXPECT_EQ(quietListener.quiet, 1);
    EXPECT_EQ(quietListener.defeated, 0);
    EXPECT_EQ(g_gameData->SaveBlocks().money, 250000u) << "a quiet defeat pays nothing";
    EXPECT_EQ(events.lines.back().substr(0, 4), "2005");
}

TEST_F(BattleMode, TheMoneyAwardOfLargeTableValuesIsTakenIn64BitsAndClamped)
{
    // 100000 x 2000000 does not fit 32 bits; taken in 32 the award would be 24315043.
    CharacterCombatComponent* rich = Combatant(kRichRow);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->ComputeMoneyAward(), kMaxMoney);
    rich->Defeat(false);
    EXPECT_EQ(g_gameData->SaveBlocks().money, kMaxMoney);
    AddMoney(5);
    EXPECT_EQ(g_gameData->SaveBlocks().money, kMaxMoney) << "the counter stays clamped";
}

TEST_F(BattleMode, TheModelSetFlagFollowsTheBattle)
{
    declaring.declare.push_back(g_componentTypeIndex<ModelSetComponent>);
    CharacterCombatComponent* combat = Combatant(kHostileRow);
    ASSERT_NE(combat, nullptr);
    auto* modelSet = combat->GetEntity()->Get<ModelSetComponent>();
    ASSERT_NE(modelSet, nullptr);
    combat->SetBattleMode(2);
    EXPECT_EQ(modelSet->rootModelFlags & ModelSetComponent::kRootFlagInBattle, ModelSetComponent::kRootFlagInBattle);
    combat->SetBattleMode(0);
    EXPECT_EQ(modelSet->rootModelFlags & ModelSetComponent::kRootFlagInBattle, 0u);
}

}  // namespace
