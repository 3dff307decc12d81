#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/character/BehaviourModuleComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "world/LoadedMap.h"
#include "world/MapManager.h"

namespace {

constexpr uint64_t kAirFlagBit4 = uint64_t(1) << 4;
constexpr uint64_t kFallingKind34 = uint64_t(1) << 34;
constexpr uint64_t kFallingKind35 = uint64_t(1) << 35;
constexpr uint32_t kAirRestrictionBit = 10;
// Body flag bit 0: the body keeps vertical motion on by itself.
constexpr uint32_t kBodyVerticalMotion = 1u << 0;
// An airborne leader this close over the ground (a step down, a ledge edge) gains no air time.
constexpr float kLeaderAirTimeMargin = 0.207f;
// Facing reason 7: the turn duration of a falling character.
constexpr uint32_t kFacingReasonFalling = 7;
constexpr uint32_t kHitVolumeActionKind = 24;
// High-fall signal: who may give it, where it is switched off, and how far counts as high.
constexpr uint64_t kHighFallSignalAlways = uint64_t(1) << 37;
constexpr uint64_t kHighFallSignalOff = uint64_t(1) << 42;
constexpr uint64_t kHighFallBlockingFlags = (uint64_t(1) << 1) | (uint64_t(1) << 10);
constexpr uint32_t kMovementRowHighFallByte = 225;
constexpr uint32_t kMapRowNoHighFallByte = 78;
constexpr float kHighFallHeight = 6.0f;
constexpr float kHighFallHeightAlternate = 15.0f;

}  // namespace

void CharacterComponent::SetAirborne(bool on)
{
    flags = on ? (flags | kAirborne) : (flags & ~kAirborne);
    actionRestrictions.Set(kAirRestrictionBit, on);
    if (on) {
        flags &= ~kAirFlagBit4;
    }
}

void CharacterComponent::ResetAirTime(bool startFalling)
{
    if (startFalling && IsAirborne()) {
        airTime = fallThreshold;
        return;
    }
    airTime = 0.0f;
    if (movementLock.owner != nullptr) {
        ReleaseAirMovementLock();
    }
}

void CharacterComponent::SetVerticalSpeed(float speed, bool force)
{
    if ((speed >= 0.0f || force || IsAirborne()) && (force || verticalMotion.IsGravityEnabled())) {
        verticalMotion.speed.speed = speed;
    }
}

bool CharacterComponent::IsVerticalMotionEnabled() const
{
    return verticalMotion.IsGravityEnabled() || (body != nullptr && (body->flags & kBodyVerticalMotion) != 0);
}

bool CharacterComponent::IsFalling(bool ignoreJump) const
{
    if ((flags & kAirRestricted) != 0) {
        return (flags & (kAirborne | kFallingForced)) != 0 || (flags & kAirLanding) == 0 || verticalMotion.speed.speed > 0.0f;
    }
    if (IsAirborne()) {
        return (movementLock.block & MovementLock::kBlockOn) != 0 || (flags & (kFallingKind34 | kFallingKind35)) != 0;
    }
    if (!ignoreJump && (flags & kJumping) != 0) {
        return true;
    }
    if ((flags & kFallingForced) != 0) {
        return true;
    }
    return airTime >= fallThreshold;
}

float CharacterComponent::HeightAboveHit(const CharacterProbeHit& hit) const
{
    const Entity* entity = GetEntity();
    if (hit.sector == nullptr || entity == nullptr) {
        return GetProbeLength();
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    return position.GetAbsolutePosition().y - hit.GetWorldHeight();
}

float CharacterComponent::GetHeightAboveGround() const
{
    return HeightAboveHit(groundHit);
}

float CharacterComponent::GetHeightAboveFootHit() const
{
    return HeightAboveHit(footProbeHit);
}

float CharacterComponent::GetHeightAboveSupport() const
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (body == nullptr || entity == nullptr || !body->lastSupportPoint.HasSector()) {
        return 0.0f;
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    return position.GetAbsolutePosition().y - body->lastSupportPoint.GetAbsolutePosition().y;
}

uint32_t CharacterComponent::GetStateControlKind() const
{
    if (IsPartyLeaderId(entityId)) {
        const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
        const auto* modules = entity != nullptr ? entity->Get<BehaviourModuleComponent>() : nullptr;
        if (modules != nullptr && modules->HasActiveModule()) {
            return 1;
        }
    }
    return state != nullptr ? state->currentStateKind : 0;
}

bool CharacterComponent::IsHighFallSignalAllowed() const
{
    if (!IsPartyLeaderId(entityId) && (flags & kHighFallSignalAlways) == 0) {
        return false;
    }
    if (controlModeRow != nullptr || (flags & (kHighFallBlockingFlags | kHighFallSignalOff)) != 0 ||
        GetStateControlKind() != 0 || RowByte(movementRow, kMovementRowHighFallByte) == 0) {
        return false;
    }
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    const LoadedMap* map = g_mapManager != nullptr && entity != nullptr
                               ? g_mapManager->FindLoadedMapForLayer(entity->GetWorldIndex())
                               : nullptr;
    return map == nullptr || RowByte(map->mapRow, kMapRowNoHighFallByte) == 0;
}

void CharacterComponent::UpdateAirAndVerticalMotion(float frameSeconds)
{
    if (IsSuspended()) {
        return;
    }
    if (IsAirborne() && (flags & kAirRestricted) == 0) {
        // The leader's base collision shape kind is not known here; the default margin holds.
        const bool held = IsPartyLeaderId(entityId) && kLeaderAirTimeMargin > GetHeightAboveGround();
        if (!held) {
            airTime += frameSeconds;
        }
    }
    facing.SetReason(kFacingReasonFalling, IsFalling(false));
    ApplyBodyMovement(frameSeconds);

    SpeedTerms& vertical = verticalMotion.speed;
    const bool bodyVertical = body != nullptr && (body->flags & kBodyVerticalMotion) != 0;
    if ((IsAirborne() || vertical.speed > 0.0f || bodyVertical) && verticalMotion.IsGravityEnabled()) {
        const bool scaleFall = vertical.factor >= 0.0f &&
                               (vertical.flags9 & (SpeedTerms::kScaleFalling | SpeedTerms::kScaleHeld)) ==
                                   SpeedTerms::kScaleFalling &&
                               vertical.speed < 0.0f;
        const float factor = scaleFall ? vertical.factor : 1.0f;
        vertical.speed += frameSeconds * verticalMotion.gravityValue * factor;
    }
    if (body != nullptr) {
        body->velocity = Vector3{0.0f, verticalMotion.GetEffectiveVerticalSpeed(), 0.0f};
        // A long fall cuts any upward velocity of the body.
        const float highFall = g_playerController != nullptr && g_playerController->alternateFlag
                                   ? kHighFallHeightAlternate
                                   : kHighFallHeight;
        const bool signal = IsHighFallSignalAllowed() && GetHeightAboveSupport() >= highFall;
        body->flags = signal ? (body->flags | CharacterBodyComponent::kNoUpwardVelocity)
                             : (body->flags & ~CharacterBodyComponent::kNoUpwardVelocity);
    }

    const bool allowed = CanPerformInChain(kHitVolumeActionKind);
    if (allowed != ((flags & kActionKind24Allowed) != 0)) {
        flags = allowed ? (flags | kActionKind24Allowed) : (flags & ~kActionKind24Allowed);
        if (body != nullptr) {
            body->AdjustHitVolumeDisable(!allowed);
        }
    }
}
