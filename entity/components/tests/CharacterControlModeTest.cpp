#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/components/tests/RecordBuilder.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

using namespace entity_test;

constexpr uint32_t kPlainMode = 5;  // every flag byte 0
constexpr uint32_t kFlaggedMode = 6;  // bytes 13 to 24 set
constexpr uint32_t kOtherMode = 7;  // bytes 13 and 14 set: no disable counts

// Records the notifications a requester gets.
class Requester final : public ControlModeRequester {
public:
    void OnControlModeAcquired(uint32_t entityId) override { events.push_back({true, entityId}); }
    void OnControlModeReleased(uint32_t entityId) override
    {
        events.push_back({false, entityId});
        if (takeOverOnRelease != nullptr) {
            // Someone else grabs the lock the moment it is let go.
            takeOverOnRelease->AcquireControlModeLock(nullptr, successor);
        }
    }
    std::vector<std::pair<bool, uint32_t>> events;
    ActionRequestComponent* takeOverOnRelease = nullptr;
    ControlModeRequester* successor = nullptr;
};

std::vector<std::pair<uint32_t, bool>> g_steps;
void RecordStep(uint32_t byte, bool enter)
{
    g_steps.push_back({byte, enter});
}

class CharacterControlMode : public EntityFixture {
protected:
    void SetUp() override
    {
        RegisterCharacterComponentClasses();
        extraTables = {42, 224, 458};
        EntityFixture::SetUp();
        TableWriter modes(1);
        modes.AddRow({kPlainMode}, RecordBuilder(32).Build());
        RecordBuilder flagged(32);
        for (uint32_t byte = 13; byte <= 24; ++byte) {
            flagged.Byte(byte, 1);
        }
        modes.AddRow({kFlaggedMode}, flagged.Build());
        modes.AddRow({kOtherMode}, RecordBuilder(32).Byte(13, 1).Byte(14, 1).Build());
        Fill(458, modes);
        TableWriter stateSets(1);
        stateSets.AddRow({1}, RecordBuilder(32).Word(3, 40).Build());
        stateSets.AddRow({2}, RecordBuilder(32).Word(3, 41).Byte(16, 1).Build());
        Fill(224, stateSets);
        TableWriter movement(1);
        for (uint32_t id : {7u, 9u}) {
            movement.AddRow({id}, RecordBuilder(256).Float(14, 0.1f * id).Float(32, 0.5f * id).Build());
        }
        Fill(42, movement);
        g_steps.clear();
    }
    void TearDown() override
    {
        CharacterComponent::SetControlModeStepObserver(nullptr);
        EntityFixture::TearDown();
        BindComponentClass(9, nullptr);
        BindComponentClass(13, nullptr);
    }
    CharacterComponent* Make(std::vector<ComponentTypeIndex> types = {10, 11, 12, 14})
    {
        declaring.declare = std::move(types);
        Entity* entity = manager->CreateEntityNow(KindSixRequest());
        EXPECT_NE(entity, nullptr);
        if (entity == nullptr) {
            return nullptr;
        }
        CharacterComponent* character = entity->GetCharacterComponent();
        character->timelinePlayer = &player;
        return character;
    }
    static ActionRequestComponent* Requests(CharacterComponent* c) { return c->selfEntity->Get<ActionRequestComponent>(); }

    CharacterTimelinePlayer player;
};

TEST_F(CharacterControlMode, LeavingAndEnteringRunTheFlagBytesInTheirOrder)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    CharacterCombatComponent combat;
    c->attachment = &combat;
    CharacterComponent::SetControlModeStepObserver(&RecordStep);
    Requester a;
    ASSERT_TRUE(c->SetControlMode(kFlaggedMode, &a));
    const std::vector<std::pair<uint32_t, bool>> entered = {{19, true}, {14, true}, {13, true}, {16, true},
                                                            {15, true}, {24, true}, {21, true}, {17, true},
                                                            {22, true}};
    EXPECT_EQ(g_steps, entered);
    for (uint32_t kind = 0; kind < CombatLinkRecord::kKindCount; ++kind) {
        EXPECT_EQ(combat.combatLinks.cancelCounts[kind], 1u) << "kind " << kind;
    }
    EXPECT_EQ(c->state->GetForcedStateClass(), 12u) << "byte 16 forces state class 12";
    EXPECT_EQ(c->weaponStance.sheatheRequest, 2) << "byte 19 sheathes at once";

    g_steps.clear();
    ASSERT_TRUE(c->SetControlMode(kPlainMode, &a));
    const std::vector<std::pair<uint32_t, bool>> switched = {
        {14, false}, {13, false}, {16, false}, {24, false}, {15, false}, {21, false}, {17, false},
        {19, true},  {14, true},  {13, true},  {16, true},  {15, true},  {24, true},  {21, true},
        {17, true},  {22, true}};
    EXPECT_EQ(g_steps, switched);
    EXPECT_EQ(c->state->GetStateSlot(), 1u) << "leaving byte 16 queues state slot 1";
    EXPECT_FALSE(player.IsLayerOn(28)) << "entering a row with byte 15 of 0 switches layers 28 and 30 off";
    EXPECT_FALSE(player.IsSlot33RequestEntryOn(1));

    g_steps.clear();
    c->attachment = nullptr;
    ASSERT_TRUE(c->SetControlMode(kFlaggedMode, &a));
    EXPECT_TRUE(player.IsLayerOn(28) && player.IsLayerOn(30)) << "leaving byte 15 of 0 switches them on";
    EXPECT_TRUE(player.IsSlot33RequestEntryOn(1));
    EXPECT_EQ(g_steps.back(), std::make_pair(22u, true));
    EXPECT_EQ(std::count(g_steps.begin(), g_steps.end(), std::make_pair(17u, true)), 0)
        << "without a combat component entering skips byte 17";
}

TEST_F(CharacterControlMode, OnlyTheLockHolderSwitchesAndModeZeroUndoesTheCounts)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    Requester a, b;
    ASSERT_TRUE(c->SetControlMode(kPlainMode, &a));
    EXPECT_EQ(c->GetControlMode(), kPlainMode);
    EXPECT_EQ(c->body->hitVolumeDisableCount, 1);
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    EXPECT_TRUE(Requests(c)->IsControlModeLocked());
    EXPECT_EQ(Requests(c)->GetControlModeOwner(), &a);
    EXPECT_EQ(a.events, (std::vector<std::pair<bool, uint32_t>>{{true, c->entityId}}));

    for (uint32_t mode : {0u, kOtherMode}) {
        EXPECT_FALSE(c->SetControlMode(mode, &b)) << "a requester without the lock, mode " << mode;
        EXPECT_FALSE(c->SetControlMode(mode, nullptr)) << "no requester, mode " << mode;
    }
    EXPECT_FALSE(c->SetControlMode(kPlainMode, &a)) << "the mode in force again: the lock is held";
    EXPECT_EQ(c->GetControlMode(), kPlainMode);
    EXPECT_EQ(Requests(c)->GetControlModeOwner(), &a);
    EXPECT_EQ(c->body->hitVolumeDisableCount, 1) << "refusals change no count";
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    EXPECT_TRUE(b.events.empty());

    ASSERT_TRUE(c->SetControlMode(0, &a));
    EXPECT_EQ(c->controlModeRow, nullptr);
    EXPECT_EQ(c->body->hitVolumeDisableCount, 0);
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    EXPECT_FALSE(Requests(c)->IsControlModeLocked());
    EXPECT_EQ(a.events.back(), std::make_pair(false, c->entityId));

    // A mode with bytes 13 and 14 set adds no count; leaving it removes none.
    ASSERT_TRUE(c->SetControlMode(kOtherMode, &b));
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    c->body->collisionDisableCount = 3;
    ASSERT_TRUE(c->SetControlMode(0, &b));
    EXPECT_EQ(c->body->collisionDisableCount, 3);
}

TEST_F(CharacterControlMode, ARefusedLockLeavesTheModeThatWasInForce)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    CharacterComponent::SetControlModeStepObserver(&RecordStep);
    Requester a, b;
    ASSERT_TRUE(Requests(c)->AcquireControlModeLock(nullptr, &b)) << "someone holds the lock without a mode";
    EXPECT_FALSE(c->SetControlMode(kPlainMode, &a));
    EXPECT_EQ(c->controlModeRow, nullptr) << "the character stays without a mode";
    EXPECT_FALSE(c->SetControlMode(kPlainMode, nullptr));
    EXPECT_EQ(c->controlModeRow, nullptr);
    EXPECT_TRUE(g_steps.empty());
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    // A later switch has nothing to leave, so nothing is undone that was never done.
    Requests(c)->ReleaseControlModeLock();
    EXPECT_TRUE(c->SetControlMode(0, nullptr));
    EXPECT_TRUE(g_steps.empty());

    // The holder leaves its mode, but the lock is taken away the moment it lets go: the old mode
    // is gone (its leave steps ran) and the new one never came.
    ASSERT_TRUE(c->SetControlMode(kPlainMode, &a));
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    a.takeOverOnRelease = Requests(c);
    a.successor = &b;
    EXPECT_FALSE(c->SetControlMode(kFlaggedMode, &a));
    EXPECT_EQ(c->controlModeRow, nullptr);
    EXPECT_EQ(c->body->collisionDisableCount, 0);
    EXPECT_EQ(Requests(c)->GetControlModeOwner(), &b);
}

TEST_F(CharacterControlMode, SettingTheSameModeWithoutALockCountsOnce)
{
    CharacterComponent* c = Make({10, 12, 14});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Requests(c), nullptr);
    EXPECT_TRUE(c->SetControlMode(kPlainMode, nullptr));
    EXPECT_TRUE(c->SetControlMode(kPlainMode, nullptr));
    EXPECT_EQ(c->body->hitVolumeDisableCount, 1);
    EXPECT_EQ(c->body->collisionDisableCount, 1);
    EXPECT_TRUE(c->SetControlMode(0, nullptr)) << "without the component anyone switches";
    EXPECT_EQ(c->body->collisionDisableCount, 0);
}

TEST_F(CharacterControlMode, ThePartyLeaderHandsByte22ToThePlayerController)
{
    PlayerController controller;
    PartySystem party;
    g_playerController = &controller;
    g_partySystem = &party;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    party.SetLeaderId(c->entityId);
    Requester a;
    ASSERT_TRUE(c->SetControlMode(kFlaggedMode, &a));
    EXPECT_EQ(controller.controlModeCombatByte, 1);
    ASSERT_TRUE(c->SetControlMode(kPlainMode, &a));
    EXPECT_EQ(controller.controlModeCombatByte, 0);
    g_playerController = nullptr;
    g_partySystem = nullptr;
}

TEST_F(CharacterControlMode, ResettingAModesActivityReachesTheStateAndTheTimelinePlayer)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->ResetControlModeActivity();
    EXPECT_EQ(player.GetLastSlotMessage(), 0u) << "without a mode nothing is reset";
    EXPECT_EQ(c->state->GetStateSlot(), 0u);

    c->controlModeRow = FindTableRow(458, kPlainMode);
    c->ResetControlModeActivity();
    EXPECT_EQ(player.GetLastSlotMessage(), 64u);
    EXPECT_EQ(c->state->GetStateSlot(), 1u) << "the state goes back to slot 1";

    CharacterComponent* taken = Make();
    ASSERT_NE(taken, nullptr);
    taken->controlModeRow = FindTableRow(458, kPlainMode);
    taken->state->ForceStateClass(12, false);
    taken->ResetControlModeActivity();
    EXPECT_EQ(taken->state->GetStateSlot(), 0u) << "a pending state of class 12 keeps its place";
}

TEST_F(CharacterControlMode, MovementOverridesTakeTheHighestLevel)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->SetMovementRowOverride(7, 1);
    c->SetMovementRowOverride(9, 2);
    uint32_t key = 0;
    ASSERT_TRUE(c->movementRow != nullptr && c->movementRow->GetKey(&key));
    EXPECT_EQ(key, 9u);
    EXPECT_FLOAT_EQ(c->verticalMotion.baseGravity, 4.5f * -20.0f);
    c->SetMovementRowOverride(0, 2);
    ASSERT_TRUE(c->movementRow->GetKey(&key));
    EXPECT_EQ(key, 7u);
    EXPECT_FLOAT_EQ(c->fallThreshold, 0.7f);
    EXPECT_FLOAT_EQ(c->verticalMotion.baseGravity, 3.5f * -20.0f);
    c->verticalMotion.gravityOverride = 1;
    c->verticalMotion.gravityValue = -1.0f;
    c->SetMovementRowOverride(9, 0);
    EXPECT_FLOAT_EQ(c->verticalMotion.gravityValue, -1.0f) << "level 0 is below level 1: nothing changes";
    c->SetMovementRowOverride(9, 1);
    EXPECT_FLOAT_EQ(c->verticalMotion.baseGravity, 4.5f * -20.0f);
    EXPECT_FLOAT_EQ(c->verticalMotion.gravityValue, -1.0f) << "a held gravity override stays";
}

TEST_F(CharacterControlMode, StateSetRowsSwitchTheStateSetAndTheFallRule)
{
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    c->RequestStateSetRow(1, false);
    EXPECT_EQ(c->pendingStateSetRowId, 1u);
    EXPECT_EQ(c->stateSetRow, nullptr) << "asked for later";
    c->RequestStateSetRow(1, true);
    EXPECT_EQ(c->pendingStateSetRowId, 0u);
    EXPECT_EQ(c->state->GetStateSetId(), 40u);
    EXPECT_EQ(c->state->GetStateSlot(), 1u) << "not falling: slot 1";

    c->state->requestedSlot = 6;
    c->SetStateSetRow(2);
    EXPECT_EQ(c->state->GetStateSetId(), 41u);
    EXPECT_EQ(c->state->GetStateSlot(), 6u) << "the state's requested slot wins";
    EXPECT_NE(c->flags & CharacterComponent::kAirRestricted, 0u);
    EXPECT_NE(c->verticalMotion.gravity.block & (1u << 3), 0u) << "with a body, no-fall blocks gravity";

    c->state->SwitchStateSet(99);
    c->state->ChangeState(3, false);
    c->SetStateSetRow(2);
    EXPECT_EQ(c->state->GetStateSetId(), 99u) << "the row in force again does nothing";
    EXPECT_EQ(c->state->GetStateSlot(), 3u);
}

TEST_F(CharacterControlMode, HoldingSwitchesGravityActionsAndThePlayersRestriction)
{
    PlayerController controller;
    FeatureRestrictions restrictions;
    g_playerController = &controller;
    g_featureRestrictions = &restrictions;
    CharacterComponent* c = Make();
    ASSERT_NE(c, nullptr);
    controller.controlledEntityId = c->entityId;
    c->SetHeld(true);
    EXPECT_NE(c->flags & CharacterComponent::kHeld, 0u);
    EXPECT_NE(c->verticalMotion.gravity.block & (1u << 2), 0u);
    EXPECT_TRUE(c->actionRestrictions.Test(7));
    EXPECT_TRUE(restrictions.IsRestrictionSet(9));
    c->SetHeld(false);
    EXPECT_EQ(c->flags & CharacterComponent::kHeld, 0u);
    EXPECT_FALSE(c->actionRestrictions.Test(7));
    EXPECT_FALSE(restrictions.IsRestrictionSet(9));
    g_playerController = nullptr;
    g_featureRestrictions = nullptr;
}

}  // namespace
