#include <algorithm>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"

namespace {

// Byte 140 of the character row: the character hovers over the ground.
constexpr uint32_t kHoverWordColumn = 35;
constexpr float kMinHoverLift = 1.0f;
// A carrier's ground counts only when it is this much higher than the character's own.
constexpr float kCarrierGroundMargin = 0.01f;
// However high the carrier's ground, the hover target stays this close over the own ground.
constexpr float kMaxCarrierRise = 5.0f;

}  // namespace

bool CharacterComponent::KeepsHoverHeight() const
{
    const DataRow* row = (flags & kCharacterRowValid) != 0 ? characterRow : nullptr;
    return row != nullptr && (RowWord(row, kHoverWordColumn) & 0xFFu) != 0;
}

float CharacterComponent::HoverTargetHeight(float ownGround, const float* carrierGround, float lift)
{
    if (carrierGround != nullptr && *carrierGround > ownGround + kCarrierGroundMargin) {
        return std::min(*carrierGround + lift, ownGround + kMaxCarrierRise);
    }
    return ownGround + lift;
}

void CharacterComponent::ApplyBodyMovement(float frameSeconds)
{
    if (body == nullptr) {
        motionDelta = Vector3{};
        return;
    }
    const float* current = facing.GetCurrentRotation();
    facingLag = WrapAngle(current[1] - body->targetRotation.y);

    WorldPosition position = body->targetPosition;
    if (KeepsHoverHeight() && (flags & kHoverActive) != 0 && groundHit.body != nullptr) {
        // No size byte from the attachment yet: the lift is the spawn offset, at least 1.0.
        const float lift = std::max(kMinHoverLift, spawnHeightOffset);
        const float ground = groundHit.GetWorldHeight();
        const float target = HoverTargetHeight(ground, nullptr, lift);
        const float currentHeight = position.GetAbsolutePosition().y;
        position.local.y += (target - currentHeight) * frameSeconds;
    }
    position.local.x += motionDelta.x;
    position.local.y += motionDelta.y;
    position.local.z += motionDelta.z;
    body->targetPosition = position;
    body->targetRotation = Vector3{current[0], current[1], current[2]};
    motionDelta = Vector3{};
}
