#include <cmath>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "game/loop/FatalError.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

constexpr uint32_t kFreezeReasonCount = 2;
// Data table 14, the timelines; byte 37 of a timeline's row is the flag callers ask for.
constexpr uint32_t kTimelineTable = 14;
constexpr uint32_t kTimelineFlagByte = 37;
constexpr uint32_t kMovementLockMotionBit = 5;

}  // namespace

bool CharacterComponent::PlayAction(uint32_t actionId, const ActionPlayParams& params, ActionPlayResult* result)
{
    if (params.force == 0) {
        if ((actionId == kIdleAction && (flags & kRefuseIdleAction) != 0) ||
            (actionId == kPlayerSwapAction && (flags & kRefuseSwapAction) != 0)) {
            return false;
        }
    }
    if (actionId == kPlayerSwapAction && IsControlledCharacterId(entityId) && g_playerController->actionSubstitution != 0 &&
        (attachment == nullptr || !attachment->IsDefeated())) {
        actionId = kPlayerSwapSubstitute;
    }
    // The weapon-state gate needs the combat component's state controller, which it does not
    // have yet: every action passes it unchanged.

    ActionPlayResult own;
    ActionPlayResult* out = result != nullptr ? result : &own;
    bool started = false;
    if (CharacterTimelinePlayer* player = GetTimelinePlayer()) {
        started = player->PlayAction(actionId);
        if (started) {
            out->startedCount = 1;
            if (actionId == kPlayerSwapSubstitute && IsPartyLeaderId(entityId) && g_playerController != nullptr) {
                g_playerController->substitutedActionStarted = actionId;
            }
            // A started action may begin or end a fall at once.
            UpdateFallingState();
        }
    }

    // The follower is asked even when nothing started here; its own refusals apply and it passes
    // the action on to its own follower.
    if (actionMirror != nullptr && params.noMirror == 0) {
        ActionPlayParams copy = params;
        copy.target = 0;
        actionMirror->PlayAction(actionId, copy, nullptr);
    }
    return started;
}

bool CharacterComponent::PlayActionWithBlend(uint32_t actionId, float blendTime, ActionPlayResult* result)
{
    ActionPlayParams params;
    params.blendOverride = blendTime;
    return PlayAction(actionId, params, result);
}

void CharacterComponent::ResetMotionMarkers()
{
    turnValue = 0.0f;
    frameStartGait = 0;
    flags &= ~(kFlagMotionActive | kRefuseIdleAction);
    movementLock.SetBlockBit(kMovementLockMotionBit, false);
    yawMarkers[0] = -1000.0f;
    yawMarkers[1] = -1000.0f;
    motionWord = 0;
    motionWordValue = 0.0f;
    if (CharacterTimelinePlayer* player = GetTimelinePlayer()) {
        player->ResetTimelines();
    }
}

bool CharacterComponent::ResetToIdleAction()
{
    ResetMotionMarkers();
    CharacterTimelinePlayer* player = GetTimelinePlayer();
    if (player == nullptr) {
        return false;
    }
    if ((player->status & CharacterTimelinePlayer::kPoseResolveDeferred) == 0) {
        player->ResolvePose(0);
    }
    ActionPlayParams params;
    params.secondBlend = 0.0f;
    return PlayAction(kIdleAction, params, nullptr);
}

void CharacterComponent::ReturnToIdle(const ReturnToIdleRequest& request)
{
    const bool blend = request.interruptBlend > 0.0f && std::fabs(request.interruptBlend) > kGameplayEpsilon;
    // The state change and the battle-action interrupt belong to the character states, which
    // the state component does not carry yet.
    if (IsControlledCharacterId(entityId)) {
        g_playerController->OnReturnToIdle(request.instantSheathe != 0);
    }
    if (IsControlledCharacterId(entityId) || IsPartyLeaderId(entityId)) {
        Entity* entity = selfEntity != nullptr ? selfEntity : GetEntity();
        if (entity != nullptr) {
            if (auto* modules = entity->Get<BehaviourModuleComponent>()) {
                modules->ResetModules(0);
            }
        }
    }
    if (request.skipReset != 0) {
        return;
    }
    if (!blend) {
        ResetToIdleAction();
    }
    if (request.keepWeapon == 0) {
        if (request.instantSheathe != 0) {
            weaponStance.SheatheInstantly();
        } else {
            weaponStance.Sheathe();
        }
    }
}

void CharacterComponent::RequestReturnToIdle(bool instantSheathe, bool skipReset, float blendTime, bool keepState, bool keepWeapon)
{
    ReturnToIdleRequest request;
    request.instantSheathe = instantSheathe ? 1 : 0;
    request.skipReset = skipReset ? 1 : 0;
    request.interruptBlend = blendTime;
    request.keepState = keepState ? 1 : 0;
    request.keepWeapon = keepWeapon ? 1 : 0;
    ReturnToIdle(request);
}

bool CharacterComponent::SetActionMirror(CharacterComponent* follower)
{
    if (follower != nullptr) {
        // A follower that already leads to this character would make every play and chain walk
        // go round for ever.
        for (const CharacterComponent* c = follower; c != nullptr; c = c->actionMirror) {
            if (c == this) {
                return false;
            }
        }
    }
    // Detach the earlier follower first, so that it never points back here after this
    // character is gone.
    if (actionMirror != nullptr && actionMirror != follower) {
        actionMirror->mirroredCharacter = nullptr;
        if (CharacterTimelinePlayer* player = actionMirror->GetTimelinePlayer()) {
            player->SetMirrorSource(0);
        }
    }
    actionMirror = follower;
    if (follower != nullptr) {
        follower->mirroredCharacter = this;
        if (CharacterTimelinePlayer* player = follower->GetTimelinePlayer()) {
            player->SetMirrorSource(entityId);
        }
    }
    return true;
}

void CharacterComponent::SetTimelineModeOnChain(int32_t mode)
{
    for (CharacterComponent* c = this; c != nullptr; c = c->actionMirror) {
        CharacterTimelinePlayer* player = c->GetTimelinePlayer();
        if (player == nullptr) {
            return;
        }
        player->SetTimelineMode(mode);
    }
}

bool CharacterComponent::ApplyTimelineRowOnChain(const TimelineRowRequest& request)
{
    bool result = false;
    for (CharacterComponent* c = this; c != nullptr; c = c->actionMirror) {
        CharacterTimelinePlayer* player = c->GetTimelinePlayer();
        if (player == nullptr) {
            break;
        }
        result = player->ApplyTimelineRow(request);
    }
    return result;
}

bool CharacterComponent::GetCurrentTimelineRowFlag() const
{
    const CharacterTimelinePlayer* player = animation != nullptr ? GetTimelinePlayer() : nullptr;
    if (player == nullptr) {
        return false;
    }
    if (!player->HasCurrentTimeline()) {
        return true;
    }
    const DataRow* row = FindTableRow(kTimelineTable, player->GetCurrentTimelineId());
    return RowByte(row, kTimelineFlagByte) != 0;
}

void CharacterComponent::SetTimelineFreezeReason(uint32_t reason, bool on)
{
    if (reason >= kFreezeReasonCount) {
        FatalRangeError("timeline freeze reason", reason);
    }
    const uint32_t before = timelineFreezeReasons;
    const uint32_t bit = 1u << reason;
    timelineFreezeReasons = on ? (before | bit) : (before & ~bit);
    if ((before != 0) != (timelineFreezeReasons != 0)) {
        if (CharacterTimelinePlayer* player = GetTimelinePlayer()) {
            player->SetHeld(timelineFreezeReasons != 0);
        }
    }
}
