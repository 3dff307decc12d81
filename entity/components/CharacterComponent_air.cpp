#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/Entity.h"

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
    }

    const bool allowed = CanPerformInChain(kHitVolumeActionKind);
    if (allowed != ((flags & kActionKind24Allowed) != 0)) {
        flags = allowed ? (flags | kActionKind24Allowed) : (flags & ~kActionKind24Allowed);
        if (body != nullptr) {
            body->AdjustHitVolumeDisable(!allowed);
        }
    }
}
