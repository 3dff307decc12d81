#include <cmath>

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/util/AngleMath.h"
#include "platform/core/Quaternion.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

constexpr float kConeHalfAngle = 1.39626348f;  // 80 degrees

// The horizontal forward direction of an Euler rotation; a forward axis with any height is
// flattened and renormalised (straight up or down becomes the zero vector).
Vector3 HorizontalForwardOf(const float euler[3])
{
    Vector3 forward;
    ForwardFromRotation(&forward, euler);
    if (std::fabs(forward.y) >= kGameplayEpsilon) {
        forward.y = 0.0f;
        forward.Normalize();
    }
    return forward;
}

}  // namespace

void CharacterComponent::SetRotation(const Vector3& rotation)
{
    float euler[3] = {rotation.x, rotation.y, rotation.z};
    if (std::fabs(euler[0]) > 0.0f || std::fabs(euler[2]) > 0.0f) {
        const float yaw = YawOfRotation(euler);
        euler[0] = 0.0f;
        euler[1] = yaw;
        euler[2] = 0.0f;
    }
    facing.SetTargetRotation(euler[0], euler[1], euler[2], true);
    facing.SetCurrentRotation(euler[0], euler[1], euler[2]);
    // The target is reached: a turn the new target started settles at once.
    facing.StartTurn(facing.GetActiveDuration());
}

void CharacterComponent::SetYaw(float yaw)
{
    facing.SetRotationAndRetarget(0.0f, yaw, 0.0f);
}

void CharacterComponent::SetTargetYaw(float yaw, bool exact)
{
    facing.SetTargetRotation(0.0f, yaw, 0.0f, exact);
}

void CharacterComponent::UpdateTurn(float frameTime)
{
    if (IsCancelKindAllowed(8)) {
        facing.Update(frameTime);
        return;
    }
    const CharacterTimelinePlayer* player = GetTimelinePlayer();
    if (player != nullptr && player->CurrentTimelineAllowsTurning()) {
        return;
    }
    if (facing.IsTurning()) {
        const float* current = facing.GetCurrentRotation();
        const float held[3] = {current[0], current[1], current[2]};
        facing.SetTargetRotation(held[0], held[1], held[2], true);
        facing.SetCurrentRotation(held[0], held[1], held[2]);
        facing.StartTurn(facing.GetActiveDuration());
    }
}

Vector3 CharacterComponent::GetFacingDirection() const
{
    return HorizontalForwardOf(facing.GetCurrentRotation());
}

Vector3 CharacterComponent::GetTargetFacingDirection() const
{
    return HorizontalForwardOf(facing.GetTargetRotation());
}

float CharacterComponent::GetYaw() const
{
    if (body == nullptr) {
        return facing.GetCurrentYaw();
    }
    const Vector3& r = body->targetRotation;
    if (r.x == 0.0f && r.z == 0.0f) {
        return r.y;
    }
    Quaternion q;
    Quaternion::FromEulerAngles(&q, r.x, r.y, r.z);
    Vector3 forward;
    Quaternion::RotateVector(&forward, q, Vector3{0.0f, 0.0f, 1.0f});
    return std::atan2(forward.x, forward.z);
}

bool CharacterComponent::IsDirectionWithinCone(const Vector3& direction, const Vector3& reference, float* outAngle)
{
    const Vector3 reversed{-direction.x, -direction.y, -direction.z};
    const float angle = AngleBetweenDirections(reference, reversed);
    if (outAngle != nullptr) {
        *outAngle = angle;
    }
    return std::fabs(angle) <= kConeHalfAngle;
}
