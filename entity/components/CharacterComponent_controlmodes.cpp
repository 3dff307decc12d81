// Control modes: taking a character over by a row of data table 458, and the small switches that
// go with it (held by another character, the state-set row asked for later).
#include "data/tables/DataRow.h"
#include "entity/character/CharacterAiSide.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "game/services/TargetPoint.h"
#include "story/CharacterTimelinePlayer.h"

namespace character_control_modes {

constexpr uint32_t kControlModeTable = 458;
// The steps of leaving the old row and of entering the new one, by flag byte, in their order.
// Entering runs bytes 17 (with the combat-link cancellation) and 22 after these, and only bytes
// 17 and the cancellation need the combat component.
constexpr uint32_t kLeaveOrder[] = {14, 13, 16, 24, 15, 21, 17};
constexpr uint32_t kEnterOrder[] = {19, 14, 13, 16, 15, 24, 21};
constexpr uint32_t kTargetPointsByte = 17;
constexpr uint32_t kResetsDecisionByte = 22;
// Timeline layers and slots the mode steps switch.
constexpr uint32_t kModeLayerA = 28;
constexpr uint32_t kModeLayerB = 30;
constexpr int32_t kModeSlot = 31;
// What the timeline player of the interaction record hears when a mode's activity is reset.
constexpr uint32_t kModeResetMessage = 64;
constexpr uint32_t kSlot33ModeEntry = 1;
constexpr uint32_t kLookMaskLayer = 4;
// State slots and classes.
constexpr uint32_t kIdleStateSlot = 1;
constexpr uint32_t kFallStateSlot = 2;
constexpr uint32_t kTakenOverStateClass = 12;
// Restriction bits and target-point flags.
constexpr uint32_t kHeldRestrictionBit = 7;
constexpr uint32_t kHeldGravityBlockBit = 2;
constexpr uint32_t kHeldFeatureRestriction = 9;
constexpr uint32_t kTakenOverTargetFlag = 1;
// State-set rows (data table 224): column 3 the state set, byte 16 no falling, 17 back to idle.
constexpr uint32_t kStateSetIdColumn = 3;
constexpr uint32_t kStateSetNoFallByte = 16;
constexpr uint32_t kStateSetIdleResetByte = 17;
constexpr uint32_t kStateSetGravityBlockBit = 3;

CharacterComponent::ControlModeStepObserver g_controlModeStepObserver = nullptr;

uint32_t ModeRowKey(const DataRow* row)
{
    uint32_t key = 0;
    return row != nullptr && row->GetKey(&key) ? key : 0;
}

bool ModeByteSet(const DataRow* row, uint32_t byte)
{
    return RowByte(row, byte) != 0;
}

// The mode's row, or null for a row the table lacks; `tableFound` tells whether the table was.
// (The table is looked up each time: tables are replaced when the game data reloads.)
const DataRow* FindModeRow(uint32_t mode, bool* tableFound)
{
    const DataTable* table = FindUsableTable(kControlModeTable);
    *tableFound = table != nullptr;
    return table != nullptr && mode != 0 ? FindTableRow(kControlModeTable, mode) : nullptr;
}

}  // namespace character_control_modes

using namespace character_control_modes;

void CharacterComponent::SetControlModeStepObserver(ControlModeStepObserver observer)
{
    g_controlModeStepObserver = observer;
}

uint32_t CharacterComponent::GetControlMode() const
{
    return ModeRowKey(controlModeRow);
}

void CharacterComponent::ApplyControlModeStep(uint32_t byte, bool enter, const DataRow* row)
{
    if (g_controlModeStepObserver != nullptr) {
        g_controlModeStepObserver(byte, enter);
    }
    const bool set = ModeByteSet(row, byte);
    switch (byte) {
    case 13:
        if (!set && body != nullptr) {
            body->AdjustHitVolumeDisable(enter);
        }
        break;
    case 14:
        if (!set) {
            if (body != nullptr) {
                body->AdjustCollisionDisable(enter);
            }
            if (enter) {
                SetAirborne(false);
            }
        }
        break;
    case 15:
        if (!set && timelinePlayer != nullptr) {
            if (!enter) {
                timelinePlayer->SetLayerState(kModeLayerA, true);
                timelinePlayer->SetLayerState(kModeLayerB, true);
                break;
            }
            const TimelineSlot* slot = timelinePlayer->FindSlot(kModeSlot);
            if (slot != nullptr && slot->active) {
                timelinePlayer->SendToSlots(kModeSlot, TimelineSlotMessage{});
            }
            timelinePlayer->ResetTimelines();
            timelinePlayer->SetLayerState(kModeLayerA, false);
            timelinePlayer->SetLayerState(kModeLayerB, false);
        }
        break;
    case 16:
        if (set && state != nullptr) {
            if (enter) {
                state->ForceStateClass(kTakenOverStateClass, false);
            } else {
                state->ChangeState(kIdleStateSlot, false);
            }
        }
        break;
    case 17:
        if (set && attachment != nullptr) {
            for (uint32_t i = 0; i < attachment->GetTargetPointCount(); ++i) {
                attachment->GetTargetPoint(i)->SetFlag(kTakenOverTargetFlag, !enter);
            }
        }
        if (enter && attachment != nullptr) {
            for (uint32_t kind = 0; kind < CombatLinkRecord::kKindCount; ++kind) {
                attachment->combatLinks.CancelKind(kind);
            }
        }
        break;
    case 19:
        if (set) {
            weaponStance.SheatheInstantly();
        }
        break;
    case 21:
        if (!set) {
            if (enter) {
                slots.SetBlockingMask(true, kLookMaskLayer, -1.0f, 0);
            } else {
                slots.SetPartialMask(true, kLookMaskLayer, -1.0f, 0);
            }
        }
        break;
    case 22:
        if (set && GetCharacterAiSide() != nullptr) {
            if (Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity) {
                GetCharacterAiSide()->ResetDecision(*entity);
            }
        }
        break;
    case 24:
        if (!set && timelinePlayer != nullptr) {
            timelinePlayer->SetSlot33RequestEntry(kSlot33ModeEntry, !enter, 0.0f);
        }
        break;
    default:
        break;
    }
}

bool CharacterComponent::SetControlMode(uint32_t mode, ControlModeRequester* requester)
{
    Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    ActionRequestComponent* requests = entity != nullptr ? entity->Get<ActionRequestComponent>() : nullptr;
    const DataRow* previous = controlModeRow;

    bool left = false;
    if (previous != nullptr && ModeRowKey(previous) != mode) {
        if (requests != nullptr) {
            if (!requests->IsControlModeLocked() || requests->GetControlModeOwner() != requester) {
                return false;
            }
            requests->ReleaseControlModeLock();
        }
        for (uint32_t byte : kLeaveOrder) {
            ApplyControlModeStep(byte, false, previous);
        }
        left = true;
    }

    bool tableFound = false;
    const DataRow* row = FindModeRow(mode, &tableFound);
    if (tableFound) {
        controlModeRow = row;
    }
    if (controlModeRow == nullptr) {
        return true;
    }
    const bool unchanged = !left && controlModeRow == previous;
    if (requests != nullptr && !requests->AcquireControlModeLock(controlModeRow, requester)) {
        // The character keeps the mode it had: the one in force, or none once its leave steps ran.
        controlModeRow = left ? nullptr : previous;
        return false;
    }
    if (unchanged) {
        // Its enter steps were made when it came into force; repeating them would count twice.
        return true;
    }

    if (IsPartyLeaderId(entityId) && g_playerController != nullptr) {
        g_playerController->OnControlModeCombatByte(RowByte(controlModeRow, kResetsDecisionByte));
    }
    for (uint32_t byte : kEnterOrder) {
        ApplyControlModeStep(byte, true, controlModeRow);
    }
    if (attachment != nullptr) {
        ApplyControlModeStep(kTargetPointsByte, true, controlModeRow);
    }
    ApplyControlModeStep(kResetsDecisionByte, true, controlModeRow);
    return true;
}

void CharacterComponent::ResetControlModeActivity()
{
    Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (entity == nullptr || controlModeRow == nullptr) {
        return;
    }
    if (state != nullptr) {
        state->InterruptBattleAction(0.0f);
        if (state->currentStateClass != kTakenOverStateClass && state->pendingStateClass != kTakenOverStateClass) {
            state->ChangeState(kIdleStateSlot, false);
        }
    }
    if (GetCharacterAiSide() != nullptr) {
        GetCharacterAiSide()->ResetDecision(*entity);
    }
    // The interaction record holds the character itself: its timeline player hears the reset.
    const auto* recorded = static_cast<const CharacterComponent*>(interactionSearch.owner);
    if (recorded != nullptr && recorded->timelinePlayer != nullptr) {
        recorded->timelinePlayer->SendToSlots(kModeResetMessage);
    }
    for (TimelineSlotRequest& request : timelineSlotRequests) {
        if (request.motionId == TimelineSlotRequest::kFree) {
            continue;
        }
        request.flags &= ~TimelineSlotRequest::kStartPending;
        request.flags |= TimelineSlotRequest::kStopPending | TimelineSlotRequest::kStopOption;
        request.value = 0;
        request.blendTime = 0.0f;
        request.ApplyPending();
    }
}

void CharacterComponent::SetHeld(bool on)
{
    flags = on ? (flags | kHeld) : (flags & ~kHeld);
    verticalMotion.gravity.SetBlockBit(kHeldGravityBlockBit, on);
    actionRestrictions.Set(kHeldRestrictionBit, on);
    if (IsControlledCharacterId(entityId) && g_featureRestrictions != nullptr) {
        g_featureRestrictions->SetRestriction(kHeldFeatureRestriction, on);
    }
}

void CharacterComponent::SetStateSetRow(uint32_t rowId)
{
    if (rowId == ModeRowKey(stateSetRow)) {
        return;
    }
    stateSetRow = FindTableRow(224, rowId);
    if (stateSetRow == nullptr) {
        return;
    }
    const bool noFall = ModeByteSet(stateSetRow, kStateSetNoFallByte);
    flags = noFall ? (flags | kAirRestricted) : (flags & ~kAirRestricted);
    if (noFall) {
        verticalMotion.speed.add0 = 0.0f;
        verticalMotion.speed.add1 = 0.0f;
    }
    const uint32_t stateSet = RowWord(stateSetRow, kStateSetIdColumn);
    if (state != nullptr && stateSet != state->GetStateSetId()) {
        state->SwitchStateSet(stateSet);
        uint32_t slot = state->requestedSlot;
        if (slot == 0) {
            slot = noFall || !IsFalling(false) ? kIdleStateSlot : kFallStateSlot;
        }
        state->ChangeState(slot, false);
    }
    if (body != nullptr) {
        verticalMotion.gravity.SetBlockBit(kStateSetGravityBlockBit, noFall);
    }
    if (ModeByteSet(stateSetRow, kStateSetIdleResetByte)) {
        ResetToIdleAction();
    }
}

void CharacterComponent::RequestStateSetRow(uint32_t rowId, bool now)
{
    if (now) {
        SetStateSetRow(rowId);
        pendingStateSetRowId = 0;
    } else {
        pendingStateSetRowId = rowId;
    }
}
