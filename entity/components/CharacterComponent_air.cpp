#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"

namespace {

constexpr uint64_t kAirFlagBit4 = uint64_t(1) << 4;
constexpr uint64_t kFallingKind34 = uint64_t(1) << 34;
constexpr uint64_t kFallingKind35 = uint64_t(1) << 35;
constexpr uint32_t kAirRestrictionBit = 10;
// Movement-lock block bits cleared when the air time starts over.
constexpr uint32_t kLockBitsClearedOnReset = (1u << 2) | (1u << 4) | (1u << 5);
// Body flag bit 0: the body keeps vertical motion on by itself.
constexpr uint32_t kBodyVerticalMotion = 1u << 0;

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
        movementLock.SetEnabled(false, false);
        movementLock.value = 0.0f;
        movementLock.block &= ~kLockBitsClearedOnReset;
        movementLock.allow = 0;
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
