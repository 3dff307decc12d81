#include <cmath>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/Entity.h"
#include "entity/util/AngleMath.h"
#include "physics/CollisionQueryManager.h"
#include "render/ViewEnvironmentState.h"

namespace {

constexpr float kNoDistance = 3.4028235e38f;
// Moves that make the queries run again.
constexpr float kReprobeDistance = 0.5f;
// Moves (and the turn) that refresh the turn reference.
constexpr float kTurnReferenceAcross = 0.2f;
constexpr float kTurnReferenceUp = 0.3f;
constexpr float kProbeLift = 0.2f;
constexpr float kNearGroundReach = 2.0f;
constexpr uint64_t kFootLayers = 0x2;
constexpr uint64_t kSurfaceLayers = 0x80;
constexpr uint64_t kGroundLayers = 0x1;
constexpr uint64_t kNearGroundLayers = 0x40;
// Entity flag: the entity is only carried along; nothing but the slope is kept.
constexpr uint32_t kEntityCarriedOnly = 0x200;
constexpr float kSteepClimbDegrees = 7.5f;
constexpr float kSteepDescentDegrees = -15.0f;

// One downward (or any) ray into a kept hit; a miss leaves the hit cleared.
bool GroundProbeRay(const WorldPosition& start, const Vector3& delta, uint64_t layers, CharacterProbeHit* out)
{
    *out = CharacterProbeHit{};
    CollisionResults<CollisionDetailedHit, 1> hits;
    if (g_collisionQueryManager == nullptr ||
        g_collisionQueryManager->CastRayDetailed(0.0f, start, delta, layers, 0, 0, &hits) == 0) {
        return false;
    }
    out->sector = hits[0].sector;
    out->body = hits[0].body;
    out->points[0] = hits[0].point;
    out->points[1] = hits[0].normal;
    return true;
}

}  // namespace

void CharacterComponent::TrackSlope(float angleDegrees, float frameSeconds)
{
    slopeAngle = angleDegrees;
    if (angleDegrees >= kSteepClimbDegrees || angleDegrees <= kSteepDescentDegrees) {
        steepSlopeTime += frameSeconds;
    } else {
        steepSlopeTime = 0.0f;
    }
}

void CharacterComponent::ProbeGround(float frameSeconds)
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if ((flags & (kGroundProbed | kGroundProbeOff)) == (kGroundProbed | kGroundProbeOff) ||
        attachedObjects == nullptr || animation == nullptr || entity == nullptr) {
        return;
    }
    WorldPosition position;
    entity->GetWorldPosition(&position);
    if (position.sector == nullptr) {
        return;
    }
    // No model scale is known to the character yet: every distance is at scale 1.
    const float scale = 1.0f;
    const bool leader = IsPartyLeaderId(entityId);

    // A standing crowd costs this one distance test each per frame.
    float across = kNoDistance;
    float up = kNoDistance;
    if (!leader && groundProbeOrigin.sector != nullptr) {
        Vector3 moved;
        WorldPosition::Difference(&moved, groundProbeOrigin, position);
        across = std::sqrt(moved.x * moved.x + moved.z * moved.z);
        up = moved.y;  // only an upward move counts
    }

    if (groundHit.sector == nullptr || across > kReprobeDistance || up > kReprobeDistance) {
        const float lift = kProbeLift * scale;
        const Vector3 down{0.0f, -(GetProbeLength() + lift), 0.0f};
        WorldPosition start;
        WorldPosition::Offset(&start, position, Vector3{0.0f, lift, 0.0f});
        GroundProbeRay(start, down, kFootLayers, &footProbeHit);
        CharacterProbeHit surface;
        if (GroundProbeRay(start, down, kSurfaceLayers, &surface) && surfaceOverride >= 0.0f) {
            footProbeHit.surfaceAttribute = static_cast<uint32_t>(surfaceOverride);
        }
        GroundProbeRay(start, down, kGroundLayers, &groundHit);
        WorldPosition nearStart;
        WorldPosition::Offset(&nearStart, position, Vector3{0.0f, kNearGroundReach * scale, 0.0f});
        CharacterProbeHit nearHit;
        nearGround = GroundProbeRay(nearStart, Vector3{0.0f, -kNearGroundReach * scale, 0.0f}, kNearGroundLayers,
                                    &nearHit)
                         ? 1
                         : 0;
        groundProbeOrigin = position;
        flags |= kGroundProbed;
    }

    if (!entity->HasFlag(kEntityCarriedOnly) && (across > kTurnReferenceAcross || up > kTurnReferenceUp)) {
        // The interaction refresh and the attached-object cast wait for their components.
        groundProbeYaw = facing.GetCurrentRotation()[1];
    }

    if ((flags & kSlopeTracked) != 0 && controlModeRow == nullptr) {
        // The animation component has no ground-slope answer yet: the ground counts as level.
        TrackSlope(0.0f, frameSeconds);
    } else {
        steepSlopeTime = 0.0f;
    }
}

void CharacterComponent::RefreshSurfaceValue()
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if ((flags & kEnvironmentQueryPending) != 0 || entity == nullptr) {
        return;
    }
    ViewEnvironmentState* state = ViewEnvironmentState::ForSlot(entity->GetWorldIndex());
    if (state == nullptr) {
        return;
    }
    if (state->WantsPerPositionAnswer()) {
        WorldPosition position;
        entity->GetWorldPosition(&position);
        // The flag goes up before the post: the answer may come on another thread at once.
        flags |= kEnvironmentQueryPending;
        if (!state->PostQuery(entityId, position, &CharacterComponent::ReceiveSurfaceValue)) {
            flags &= ~kEnvironmentQueryPending;  // a full queue: asked again next frame
        }
        return;
    }
    const float active = state->GetActiveParameter();
    surfaceOverride = active > 0.0f ? active : -1.0f;
    // The timed effect entries take the value once they exist.
}

void CharacterComponent::ReceiveSurfaceValue(uint32_t entityId, float value)
{
    CharacterComponent* character = FindCharacterComponent(entityId);
    if (character == nullptr) {
        return;  // gone meanwhile
    }
    character->surfaceOverride = value;
    character->flags &= ~kEnvironmentQueryPending;
}
