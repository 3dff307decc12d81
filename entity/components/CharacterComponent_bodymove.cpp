#include <algorithm>
#include <cmath>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "gameplay/BattleParameters.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Quaternion.h"

namespace {

// Byte 140 of the character row: the character hovers over the ground.
constexpr uint32_t kHoverWordColumn = 35;
constexpr float kMinHoverLift = 1.0f;
// A carrier's ground counts only when it is this much higher than the character's own.
constexpr float kCarrierGroundMargin = 0.01f;
// However high the carrier's ground, the hover target stays this close over the own ground.
constexpr float kMaxCarrierRise = 5.0f;
// A defeated hovering character stops holding its height: the hover block of the vertical
// motion goes and flag bit 11 marks the landing to come.
constexpr uint64_t kDefeatedHoverLanding = uint64_t(1) << 11;
// The snap's sweeps: on the ground layer; the drop looks this many times its start height down.
constexpr uint64_t kSnapSweepLayers = 0x1;
constexpr uint32_t kSnapDropFlags = 2048;
constexpr float kSnapDropReach = 10.0f;

// The capsule of the body's collision body: its radius and the half length of its axis (0, 0 for
// another shape).
void BodyCapsule(const CharacterProxy& proxy, float* radius, float* halfLength)
{
    *radius = 0.0f;
    *halfLength = 0.0f;
    if (proxy.shape.kind == ShapeDescKind::Capsule) {
        *radius = proxy.shape.params.capsule.radius;
        *halfLength = proxy.shape.params.capsule.halfLength;
    } else if (proxy.shape.kind == ShapeDescKind::Sphere) {
        *radius = proxy.shape.params.sphere.radius;
    }
}

// The first hit of a sphere swept from `start` along `delta`; false on a miss.
bool SnapSweep(float radius, const WorldPosition& start, const Vector3& delta, uint32_t queryFlags,
               CollisionDetailedHit* out)
{
    CollisionResults<CollisionDetailedHit, 1> hits;
    if (g_collisionQueryManager == nullptr ||
        g_collisionQueryManager->CastRayDetailed(radius, start, delta, kSnapSweepLayers, 0, queryFlags, &hits) == 0) {
        return false;
    }
    *out = hits[0];
    return true;
}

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

Vector3 CharacterComponent::TiltedRotation(float yaw, const Vector3& tilt)
{
    Quaternion rotation;
    Quaternion::FromEulerAngles(&rotation, 0.0f, yaw, 0.0f);
    bool tilted = false;
    // Each tilt turns about the character's own axis as the earlier tilts left it.
    const Vector3 axes[3] = {Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}};
    const float angles[3] = {tilt.x, tilt.y, tilt.z};
    for (int i = 0; i < 3; ++i) {
        if (angles[i] == 0.0f) {
            continue;
        }
        Vector3 axis;
        Quaternion::RotateVector(&axis, rotation, axes[i]);
        Quaternion turn;
        Quaternion::FromAxisAngle(&turn, axis, angles[i]);
        rotation = Quaternion::Multiply(turn, rotation);
        tilted = true;
    }
    if (!tilted) {
        return Vector3{0.0f, yaw, 0.0f};
    }
    Matrix44 matrix = Matrix44::Identity();
    matrix.RotateByQuaternion(rotation);
    float euler[3];
    Matrix44::ToEulerAngles(matrix, euler);
    return Vector3{euler[0], euler[1], euler[2]};
}

void CharacterComponent::ApplyBodyMovement(float frameSeconds)
{
    if (body == nullptr) {
        motionDelta = Vector3{};
        return;
    }
    const float* current = facing.GetCurrentRotation();
    facingLag = WrapAngle(current[1] - body->targetRotation.y);
    if ((body->flags & CharacterBodyComponent::kSuspended) != 0) {
        motionDelta = Vector3{};
        return;
    }
    if ((body->flags & CharacterBodyComponent::kMoveTargetPending) != 0) {
        ApplyMoveTargetSnap();
        motionDelta = Vector3{};
        return;
    }

    WorldPosition position = body->targetPosition;
    if (KeepsHoverHeight()) {
        const BattleParameters* battle = attachment != nullptr ? attachment->GetBattleParameters() : nullptr;
        if (battle != nullptr && battle->IsDefeated()) {
            verticalMotion.gravity.SetBlockBit(CharacterComponent::kHoverBlockBit, false);
            flags |= kDefeatedHoverLanding;
        }
        if ((flags & kHoverActive) != 0 && groundHit.body != nullptr) {
            const float size = attachment != nullptr ? static_cast<float>(attachment->sizeByte) : 0.0f;
            const float lift = std::max(kMinHoverLift, spawnHeightOffset - 0.5f * size);
            // No carrier: the main weapon's target point is not reachable from here yet.
            const float target = HoverTargetHeight(groundHit.GetWorldHeight(), nullptr, lift);
            position.local.y += (target - position.GetAbsolutePosition().y) * frameSeconds;
        }
    }
    position.local.x += motionDelta.x;
    position.local.y += motionDelta.y;
    position.local.z += motionDelta.z;
    body->targetPosition = position;
    if ((flags & kBodyTilted) != 0 && controlModeRow == nullptr) {
        body->targetRotation = TiltedRotation(current[1], bodyTilt);
    } else {
        body->targetRotation = Vector3{current[0], current[1], current[2]};
    }
    motionDelta = Vector3{};
}

void CharacterComponent::ApplyMoveTargetSnap()
{
    if (moveTarget.position.HasSector() && body != nullptr) {
        WorldPosition target = moveTarget.position;
        CharacterProxy* proxy = body->GetCollisionBody();
        if (proxy != nullptr) {
            float radius = 0.0f;
            float halfLength = 0.0f;
            BodyCapsule(*proxy, &radius, &halfLength);
            const float probe = 0.5f * radius;
            const Vector3 centre = proxy->shapeOffset;
            if (moveTarget.mode == 0) {
                // From the capsule centre over where the body is (or over the second position)
                // to the centre over the target; a hit stops it half the sweep radius short.
                WorldPosition from = moveTarget.secondPosition.HasSector() ? moveTarget.secondPosition
                                                                           : body->targetPosition;
                WorldPosition::Offset(&from, from, centre);
                WorldPosition to;
                WorldPosition::Offset(&to, target, centre);
                Vector3 way;
                WorldPosition::Difference(&way, from, to);
                CollisionDetailedHit hit;
                if (way.LengthSquared() > 0.0f && SnapSweep(probe, from, way, 0, &hit)) {
                    Vector3 back = way;
                    back.Normalize();
                    WorldPosition stop{hit.sector, hit.shapePosition};
                    WorldPosition::Offset(&target, stop, (back * -probe) - centre);
                }
            }
            if (moveTarget.drop != 0) {
                const float height = 2.0f * (radius + halfLength);
                WorldPosition from;
                WorldPosition::Offset(&from, target, Vector3{0.0f, height, 0.0f});
                CollisionDetailedHit hit;
                if (SnapSweep(probe, from, Vector3{0.0f, -height * kSnapDropReach, 0.0f}, kSnapDropFlags, &hit)) {
                    target = WorldPosition{hit.sector, hit.point};
                }
                verticalMotion.speed.speed = 0.0f;
            }
        }
        body->targetPosition = target;
        SetRotation(Vector3{0.0f, moveTarget.yaw, 0.0f});
        const float* rotation = facing.GetCurrentRotation();
        body->targetRotation = Vector3{rotation[0], rotation[1], rotation[2]};
        // The arrival notice (low byte of `value`): the animation resets its pose at the target.
        AnimationComponent* bound = GetBoundAnimation();
        if ((moveTarget.value & 0xFF) != 0 && bound != nullptr) {
            bound->flags |= AnimationComponent::kPoseResetRequested;
        }
    }
    moveTarget = MoveTarget{};
    // Done: from the next frame the body follows the character's own movement again.
    if (body != nullptr) {
        body->flags &= ~CharacterBodyComponent::kMoveTargetPending;
    }
}

void CharacterComponent::SetMoveTarget(const WorldPosition& position, float yaw, uint8_t mode, int16_t value)
{
    MoveTarget target;
    target.position = position;
    target.yaw = yaw;
    target.mode = mode;
    target.value = value;
    ApplyMoveTarget(target);
}

void CharacterComponent::ApplyMoveTarget(const MoveTarget& target)
{
    moveTarget = target;
    if (body != nullptr) {
        body->flags |= CharacterBodyComponent::kMoveTargetPending;
    }
}

WorldPosition CharacterComponent::GetPredictedPosition() const
{
    if (body != nullptr && (body->flags & CharacterBodyComponent::kMoveTargetPending) != 0 &&
        moveTarget.position.HasSector()) {
        return moveTarget.position;
    }
    WorldPosition predicted;
    WorldPosition::Offset(&predicted, body != nullptr ? body->targetPosition : WorldPosition{}, motionDelta);
    return predicted;
}
