#include <cmath>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "physics/CharacterProxy.h"

namespace character_landing {

constexpr float kLandingEpsilon = 1.1920929e-7f;
constexpr uint32_t kAirRestrictionBit10 = 10;
// Body flag bit 0: the body keeps its own vertical motion (no landing from support alone).
constexpr uint32_t kBodyOwnVerticalMotion = 1u << 0;
// Movement-lock block bits: 0 and 1 together lock a fall (a landing out of it is marked);
// 2, 4 and 5 are cleared with the air state.
constexpr uint32_t kLockedFallBits = MovementLock::kBlockOn | MovementLock::kBlockForced;
constexpr uint32_t kLockBitsClearedOnLanding = (1u << 2) | (1u << 4) | (1u << 5);

}  // namespace character_landing

using namespace character_landing;

bool CharacterComponent::IsSuspended() const
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    return entity != nullptr && entity->IsBeingRemoved();
}

void CharacterComponent::UpdatePostPhysicsGroundState()
{
    flags &= ~(kLanded | kLockedLanding);
    const CharacterProxy* proxy = body != nullptr ? body->GetCollisionBody() : nullptr;
    if (proxy != nullptr) {
        const float verticalVelocity = verticalMotion.GetEffectiveVerticalSpeed();
        if (proxy->supported && std::fabs(verticalVelocity) <= kLandingEpsilon &&
            (body->flags & kBodyOwnVerticalMotion) == 0) {
            if (IsAirborne()) {
                flags &= ~kAirborne;
                actionRestrictions.Set(kAirRestrictionBit10, false);
            }
        } else if (!IsAirborne() && (!IsGroundHeld() || verticalVelocity > 0.0f)) {
            if ((flags & kNoContactEffects) == 0) {
                pendingTakeOffEffect = 1;
            }
            SetAirborne(true);
        }
    }
    UpdateFallingState();
    if ((flags & (kAirborne | kGrounded | kJumping)) == 0) {
        Land();
    }
    if (proxy != nullptr && proxy->supportMoving && IsFalling(false)) {
        const Vector3& v = body->velocity;
        movement.currentSpeed = std::sqrt(v.x * v.x + v.z * v.z);
    }
}

void CharacterComponent::UpdateFallingState()
{
    const bool started = (flags & kFallStarted) != 0;
    const bool inFall = (flags & kJumping) != 0;
    if (started && !inFall) {
        // The current state's own airborne report joins here once the state classes give one.
        if (IsFalling(false) || (movementLock.block & MovementLock::kBlockOn) != 0) {
            flags = (flags | kJumping) & ~kGrounded;
        }
    } else if (!started && inFall) {
        flags &= ~kJumping;
        if (!IsAirborne()) {
            Land();
        }
    }
}

void CharacterComponent::Land()
{
    if ((flags & kNoContactEffects) == 0) {
        pendingLandingEffect = 1;
    }
    landingSpeed = verticalMotion.speed.speed;
    flags |= kLanded;
    if ((movementLock.block & kLockedFallBits) == kLockedFallBits) {
        flags |= kLockedLanding;
    }
    ResetAirState();
}

void CharacterComponent::ReleaseAirMovementLock()
{
    movementLock.SetEnabled(false, false);
    movementLock.value = 0.0f;
    movementLock.block &= ~kLockBitsClearedOnLanding;
    movementLock.allow = 0;
}

void CharacterComponent::ResetAirState()
{
    verticalMotion.gravityValue = verticalMotion.baseGravity;
    verticalMotion.speed.speed = 0.0f;
    verticalMotion.gravityOverride = 0;
    actionRestrictions.Set(kAirRestrictionBit10, false);
    flags = (flags & ~(kAirborne | kJumping)) | kGrounded;
    if (movementLock.owner != nullptr && entityId != 0) {
        ReleaseAirMovementLock();
    }
    airTime = 0.0f;
    fallTracker.Reset();
}
