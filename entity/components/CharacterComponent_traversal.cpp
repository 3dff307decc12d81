// Traversal and interaction checks: whether a steered character may climb or grab a ledge,
// vault an obstacle or use what a placed object offers, and where that takes it.
#include <cmath>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/components/InteractiveParts.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"
#include "platform/core/Quaternion.h"
#include "story/EventBus.h"
#include "story/InteractionManager.h"
#include "world/PlacedObjectRegistry.h"

namespace character_traversal {

constexpr float kTraversalPi = 3.14159265358979f;
constexpr float kAxisTolerance = 0.1f;
constexpr float kFacingTolerance = 0.9424778f;  // 54 degrees
constexpr float kSquareMin = 0.785398185f;      // 45 degrees
constexpr float kSquareMax = 2.3561945f;        // 135 degrees
constexpr float kTraversalThirtyDegrees = 0.52359879f;
constexpr float kMaxVaultPitch = 0.34906587f;   // 20 degrees
// Ledge climb: the rays down onto the ledge and onto the ground before it.
constexpr uint64_t kLedgeLayers = 0x1;
constexpr float kLedgeRayLength = 3.75f;
constexpr float kLedgeRayInset = 0.2f;
constexpr float kLedgeRaySlack = 0.01f;
constexpr float kGroundRayBack = 0.5f;
constexpr float kGroundRayLength = 10.2f;
constexpr uint32_t kLedgeHeightColumn = 36;
constexpr float kMinClimbHeight = 1.5f;
constexpr float kMinLedgeStep = 0.3f;
// Ledge grab: seen long enough, not too high.
constexpr float kMinSeenSeconds = 0.0332f;
constexpr float kMaxGrabHeight = 1.53f;
constexpr float kTraversalNoYawMarker = -1000.0f;
constexpr float kVaultClearance = 0.75f;
constexpr float kMinWidthAxis = 0.01f;
// Placed objects and the codes the player's interaction announcements carry.
constexpr uint32_t kKind119Part = 119;
constexpr uint32_t kKind117Part = 117;
constexpr uint32_t kLinkedObjectKind = 2012;
constexpr uint32_t kLinkedModeOn = 2;
constexpr uint32_t kClimbCode = 4;
constexpr uint32_t kKind117Code = 8;
constexpr uint32_t kInteractionPointCode = 3;
constexpr uint32_t kKind119FlaggedCode = 26;
constexpr uint32_t kKind119Code = 15;
constexpr uint32_t kMaxInteractionType = 63;

// v turned about the vertical axis by `angle` (a yaw turn: (0, 0, 1) goes to (sin, 0, cos)).
Vector3 TurnAboutVertical(const Vector3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Vector3 Difference(const WorldPosition& to, const WorldPosition& from)
{
    const Vector3 a = to.GetAbsolutePosition();
    const Vector3 b = from.GetAbsolutePosition();
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// `position` moved by `offset` (world axes), kept in its sector.
WorldPosition Moved(const WorldPosition& position, const Vector3& offset)
{
    WorldPosition moved = position;
    moved.local = Vector3{position.local.x + offset.x, position.local.y + offset.y, position.local.z + offset.z};
    return moved;
}

Vector3 Forward(const Vector3& rotation)
{
    Quaternion q;
    Quaternion::FromEulerAngles(&q, rotation.x, rotation.y, rotation.z);
    Vector3 forward;
    Quaternion::RotateVector(&forward, q, Vector3{0.0f, 0.0f, 1.0f});
    return forward;
}

bool IsSquareToDirection(float angle)
{
    return angle < kSquareMin || angle > kSquareMax;
}

// The nearest hit of a ray straight down on the ledge layers.
bool RayDown(const WorldPosition& start, float length, WorldPosition* hit)
{
    CollisionResults<CollisionDetailedHit, 1> hits;
    const Vector3 down{0.0f, -length, 0.0f};
    if (g_collisionQueryManager == nullptr ||
        g_collisionQueryManager->CastRayDetailed(0.0f, start, down, kLedgeLayers, 0, 0, &hits) <= 0) {
        return false;
    }
    hit->sector = hits[0].sector;
    hit->local = hits[0].point;
    return true;
}

uint32_t InteractionCode(uint32_t type)
{
    switch (type) {
    case 2: return 7;
    case 3: return 6;
    case 4: return 5;
    default: return 0;
    }
}

}  // namespace character_traversal

using namespace character_traversal;

bool CharacterComponent::IsCandidateAxisAligned(float yaw) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (candidate == nullptr) {
        return false;
    }
    Vector3 yawDirection;
    DirectionFromYaw(&yawDirection, yaw);
    const float angle = AngleBetweenDirections(candidate->direction, yawDirection);
    return angle < kAxisTolerance || angle > kTraversalPi - kAxisTolerance;
}

bool CharacterComponent::IsFacingCandidate(const Vector3& input, float* outAngle) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (candidate == nullptr) {
        return false;
    }
    const float angle = AngleBetweenDirections(GetFacingDirection(), candidate->direction);
    if (outAngle != nullptr) {
        *outAngle = angle;
    }
    if (angle > kFacingTolerance) {
        return false;
    }
    const bool hasInput = input.x * input.x + input.y * input.y + input.z * input.z > kGameplayEpsilon;
    return !hasInput || AngleBetweenDirections(input, candidate->direction) <= kFacingTolerance;
}

bool CharacterComponent::AskInteractionPermission(uint32_t layoutId, uint64_t flagWord, uint32_t code) const
{
    if (!IsControlledCharacterId(entityId)) {
        return true;
    }
    const uint32_t permission =
        g_interactionManager != nullptr ? g_interactionManager->CheckPermission(layoutId, flagWord) : InteractionManager::kAllowed;
    if (permission == InteractionManager::kRefused) {
        return false;
    }
    if (g_eventBus != nullptr) {
        const GameEventArgument arguments[] = {
            {GameEvent::kKindFirstParam + 3, entityId}, {GameEvent::kKindEntityId, layoutId}, {GameEvent::kKindFirstParam, code}};
        g_eventBus->Broadcast(kInteractionEvent, arguments, 3);
    }
    return permission != InteractionManager::kRefusedAnnounced;
}

bool CharacterComponent::CanClimbLedge(const Vector3& input, TraversalTarget* out) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (!CanStartInteraction(false) || entity == nullptr || candidate == nullptr ||
        !candidate->Offers(InteractionCandidate::kClimb) || FindInteractivePart(candidate->layoutId) == nullptr) {
        return false;
    }
    const float rotation[3] = {candidate->rotation.x, candidate->rotation.y, candidate->rotation.z};
    if (!IsCandidateAxisAligned(YawOfRotation(rotation)) || !IsFacingCandidate(input, nullptr)) {
        return false;
    }
    WorldPosition self;
    entity->GetWorldPosition(&self);
    Vector3 dir = Difference(candidate->point, self);
    dir.y = 0.0f;
    const float length = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (length <= kGameplayEpsilon) {
        return false;
    }
    dir = Vector3{dir.x / length, 0.0f, dir.z / length};

    const float rise = kLedgeRayLength - RowFloat(movementRow, kLedgeHeightColumn) + kLedgeRaySlack;
    WorldPosition ledge;
    WorldPosition ground;
    if (!RayDown(Moved(candidate->point, Vector3{dir.x * kLedgeRayInset, rise, dir.z * kLedgeRayInset}), kLedgeRayLength,
                 &ledge) ||
        !RayDown(Moved(candidate->point, Vector3{-dir.x * kGroundRayBack, 0.0f, -dir.z * kGroundRayBack}),
                 kGroundRayLength, &ground)) {
        return false;
    }
    const float selfHeight = self.GetAbsolutePosition().y;
    if (ledge.GetAbsolutePosition().y - selfHeight < kMinClimbHeight) {
        return false;
    }
    WorldPosition target = ground;
    if (IsFalling(false)) {
        target = Moved(candidate->point, Vector3{0.0f, selfHeight - candidate->point.GetAbsolutePosition().y, 0.0f});
    }
    if (ledge.GetAbsolutePosition().y - target.GetAbsolutePosition().y < kMinLedgeStep) {
        return false;
    }
    if (!AskInteractionPermission(candidate->layoutId, candidate->flags, kClimbCode)) {
        return false;
    }
    out->position = target;
    out->angle = 0.0f;
    return true;
}

bool CharacterComponent::CanGrabLedge(TraversalTarget* out) const
{
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (entity == nullptr || ledgeDetector.enabled == 0 || yawMarkers[0] <= kTraversalNoYawMarker ||
        ledgeDetector.hasCandidate == 0 || ledgeDetector.seenSeconds <= kMinSeenSeconds) {
        return false;
    }
    if (IsPartyLeaderId(entityId)) {
        const auto* modules = entity->Get<BehaviourModuleComponent>();
        if ((modules != nullptr && !modules->AllModulesFlag151()) || !CanAct()) {
            return false;
        }
    }
    bool blocked = false;
    if (const InteractionCandidate* candidate = interactionSearch.Current()) {
        if (candidate->Offers(InteractionCandidate::kVaultable)) {
            blocked = IsSquareToDirection(AngleBetweenDirections(Forward(candidate->rotation), candidate->direction));
            Vector3 yawDirection;
            DirectionFromYaw(&yawDirection, GetYaw());
            if (blocked && IsDirectionWithinCone(yawDirection, candidate->direction, nullptr)) {
                return false;
            }
        }
    }
    WorldPosition self;
    entity->GetWorldPosition(&self);
    const Vector3 offset = Difference(ledgeDetector.candidate, self);
    if (offset.y > kMaxGrabHeight) {
        return false;
    }
    if (std::fabs(WrapAngle(yawMarkers[0] - std::atan2(offset.x, offset.z))) >= kTraversalThirtyDegrees) {
        return false;
    }
    out->position = ledgeDetector.candidate;
    out->angle = 0.0f;
    out->flag = blocked ? 1 : 0;
    return true;
}

bool CharacterComponent::CanVault(const Vector3& direction, TraversalTarget* out) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (entity == nullptr || yawMarkers[0] <= kTraversalNoYawMarker || !CanAct() || candidate == nullptr ||
        !candidate->Offers(InteractionCandidate::kVaultable)) {
        return false;
    }
    const bool leader = IsPartyLeaderId(entityId);
    if (leader) {
        const auto* modules = entity->Get<BehaviourModuleComponent>();
        if ((modules != nullptr && !modules->AllModulesFlag151()) || (ledgeDetector.candidateFlags & 1) == 0 ||
            ledgeDetector.hasSecondCandidate != 0) {
            return false;
        }
    }
    const WorldPosition& attach = candidate->attachPoint;
    Quaternion q;
    Quaternion::FromEulerAngles(&q, candidate->rotation.x, candidate->rotation.y, candidate->rotation.z);
    const float s = candidate->scale;
    float d = 2.0f * s * candidate->size.z;

    Vector3 u = direction;
    if (leader) {
        DirectionFromYaw(&u, GetYaw());
    }
    Vector3 forward;
    Quaternion::RotateVector(&forward, q, Vector3{0.0f, 0.0f, 1.0f});
    if (!IsSquareToDirection(AngleBetweenDirections(forward, candidate->direction))) {
        return false;
    }
    const float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, forward.y)));
    if (std::fabs(pitch) > kMaxVaultPitch) {
        return false;
    }
    Vector3 n{candidate->direction.x, 0.0f, candidate->direction.z};
    const float nLength = std::sqrt(n.x * n.x + n.z * n.z);
    if (nLength <= kGameplayEpsilon) {
        return false;
    }
    n = Vector3{n.x / nLength, 0.0f, n.z / nLength};
    float approach = 0.0f;
    if (!IsDirectionWithinCone(n, u, &approach)) {
        return false;
    }
    WorldPosition self;
    entity->GetWorldPosition(&self);
    const Vector3 toCandidate = Difference(candidate->point, self);
    if (std::sqrt(toCandidate.x * toCandidate.x + toCandidate.z * toCandidate.z) >= ledgeDetector.GetReach(1)) {
        return false;
    }
    if (leader && AngleBetweenDirections(u, direction) > kTraversalThirtyDegrees) {
        return false;
    }

    const float cosApproach = std::fabs(std::cos(approach));
    if (cosApproach > kGameplayEpsilon) {
        d /= cosApproach;
    }
    const WorldPosition landingStart = Moved(candidate->point, Vector3{d * u.x, d * u.y, d * u.z});
    float top = attach.GetAbsolutePosition().y + s * candidate->size.y - candidate->point.GetAbsolutePosition().y;
    const float yaw = std::atan2(forward.x, forward.z);
    Vector3 width;
    Quaternion::RotateVector(&width, q, Vector3{s * candidate->size.x, 0.0f, 0.0f});
    width = TurnAboutVertical(width, -yaw);
    if (std::fabs(width.x) > kMinWidthAxis) {
        const Vector3 along = TurnAboutVertical(Difference(candidate->point, attach), -yaw);
        top += width.y / width.x * along.x;
    }
    const Vector3 fromAttach = Difference(Moved(landingStart, Vector3{0.0f, top, 0.0f}), attach);
    Quaternion tilt;
    Quaternion::FromAxisAngle(&tilt, TurnAboutVertical(Vector3{1.0f, 0.0f, 0.0f}, yaw), -pitch);
    Vector3 offset;
    Quaternion::RotateVector(&offset, tilt, fromAttach);
    const WorldPosition landing = Moved(attach, offset);

    float capsuleHeight = 0.0f;
    if (const CharacterProxy* proxy = body != nullptr ? body->GetCollisionBody() : nullptr) {
        if (proxy->shape.kind == ShapeDescKind::Capsule) {
            capsuleHeight = 2.0f * (proxy->shape.params.capsule.radius + proxy->shape.params.capsule.halfLength);
        }
    }
    if (Difference(landing, self).y < kVaultClearance * capsuleHeight) {
        return false;
    }
    out->position = landing;
    out->angle = approach;
    out->flag = 1;
    return true;
}

bool CharacterComponent::CanUseKind119(const Vector3& input, uint32_t* outLayout, uint32_t* outCode) const
{
    *outCode = 0;
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (!CanStartInteraction(true) || candidate == nullptr || !candidate->Offers(InteractionCandidate::kKind119)) {
        return false;
    }
    const PlacedObjectPart* part = FindInteractivePart(candidate->layoutId, kKind119Part);
    if (part == nullptr) {
        return false;
    }
    *outCode = part->partFlag != 0 ? kKind119FlaggedCode : kKind119Code;
    return CanUseInteraction(input, outLayout, 2);
}

bool CharacterComponent::CanUseKind117(const Vector3& input, uint32_t* outLayout, uint8_t* outByte) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (!CanStartInteraction(true) || candidate == nullptr || !candidate->Offers(InteractionCandidate::kKind117)) {
        return false;
    }
    const PlacedObjectPart* part = FindInteractivePart(candidate->layoutId, kKind117Part);
    const uint32_t linkedId = part != nullptr ? part->GetLinkedObjectId() : 0;
    const PlacedObjectPart* linked = linkedId != 0 ? g_placedObjectRegistry->FindPartChecked(linkedId) : nullptr;
    if (linked == nullptr || linked->GetKind() != kLinkedObjectKind) {
        return false;
    }
    *outByte = linked->mode == kLinkedModeOn ? 1 : 0;
    const float rotation[3] = {candidate->rotation.x, candidate->rotation.y, candidate->rotation.z};
    if (!IsCandidateAxisAligned(YawOfRotation(rotation)) || !IsFacingCandidate(input, nullptr)) {
        return false;
    }
    *outLayout = candidate->layoutId;
    return AskInteractionPermission(candidate->layoutId, candidate->flags, kKind117Code);
}

bool CharacterComponent::CanUseInteraction(const Vector3& input, uint32_t* outLayout, uint32_t type) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (type > kMaxInteractionType || !CanStartInteraction(true) || candidate == nullptr ||
        !candidate->Offers(uint64_t(1) << type) || FindInteractivePart(candidate->layoutId) == nullptr) {
        return false;
    }
    const float rotation[3] = {candidate->rotation.x, candidate->rotation.y, candidate->rotation.z};
    if (!IsCandidateAxisAligned(YawOfRotation(rotation)) || !IsFacingCandidate(input, nullptr)) {
        return false;
    }
    if (!IsControlledCharacterId(entityId)) {
        return true;
    }
    if (g_interactionManager != nullptr &&
        g_interactionManager->CheckPermission(candidate->layoutId, candidate->flags) == InteractionManager::kRefused) {
        return false;
    }
    *outLayout = candidate->layoutId;
    return AskInteractionPermission(candidate->layoutId, candidate->flags, InteractionCode(type));
}

bool CharacterComponent::CanUseInteractionPoint(const Vector3& input, uint32_t* outLayout, WorldPosition* outPosition,
                                                uint32_t outPair[2], float* outYaw, uint8_t* outByte) const
{
    const InteractionCandidate* candidate = interactionSearch.Current();
    if (!CanStartInteraction(false) || candidate == nullptr) {
        return false;
    }
    bool airOnly = false;
    if (IsFalling(false)) {
        if (g_playerController != nullptr && g_playerController->fallInteractionTimer > 0.0f) {
            return false;
        }
    } else {
        airOnly = candidate->Offers(InteractionCandidate::kAirInteractionPoint);
    }
    const bool offersPoint = candidate->Offers(InteractionCandidate::kInteractionPoint);
    if ((!offersPoint && !airOnly) || candidate->hasInteractionPoint == 0 || candidate->layoutId == 0 ||
        !IsCandidateAxisAligned(candidate->interactionYaw) || !IsFacingCandidate(input, nullptr)) {
        return false;
    }
    if (!AskInteractionPermission(candidate->layoutId, candidate->flags, kInteractionPointCode)) {
        return false;
    }
    *outLayout = candidate->layoutId;
    *outPosition = candidate->interactionPoint;
    outPair[0] = candidate->interactionPair[0];
    outPair[1] = candidate->interactionPair[1];
    *outYaw = candidate->interactionYaw;
    *outByte = offersPoint && !airOnly ? 1 : 0;
    return true;
}
