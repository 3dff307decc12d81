#include "entity/core/AccessPointComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityAnchor.h"
#include "entity/core/EntityManager.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "entity/util/AngleMath.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "world/PlacedObjectRegistry.h"

namespace {

// Object types with a guide rule, and the heights their object-type rows give (floats at bytes
// 44 and 48).
constexpr uint32_t kTypeFront = 107;
constexpr uint32_t kTypeLow = 117;
constexpr uint32_t kTypeStep = 118;
constexpr uint32_t kTypeSide = 119;
constexpr uint32_t kTypeRaisedA = 146;
constexpr uint32_t kTypeRaisedB = 147;
constexpr uint32_t kBackHeightWord = 11;
constexpr uint32_t kFrontHeightWord = 12;

// The player stands behind the object when the angle between its forward axis and the direction
// to the player, both flat, is above 90 degrees: exactly 90 keeps the front.
bool IsBehind(const WorldPosition& object, const float rotation[3], const WorldPosition& player)
{
    Vector3 forward;
    ForwardFromRotation(&forward, rotation);
    Vector3 toPlayer;
    WorldPosition::DirectionTo(&toPlayer, object, player);
    return forward.x * toPlayer.x + forward.z * toPlayer.z < 0.0f;
}

}  // namespace

bool AccessPointComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity != nullptr ? context.entity : GetEntity();
    if (entity != nullptr) {
        character = entity->GetComponent(g_componentTypeIndex<CharacterComponent>);
        attachment = entity->GetComponent(g_componentTypeIndex<CharacterCombatComponent>);
        locator = entity->Get<LocatorComponent>();
    }
    return true;
}

WorldPosition AccessPointComponent::Place(const Vector3& offset) const
{
    const Entity* entity = GetEntity();
    WorldPosition position;
    if (entity == nullptr) {
        return position;
    }
    entity->GetWorldPosition(&position);
    Vector3 turned = offset;
    if (const SceneNode* node = entity->GetSceneNode()) {
        Matrix44 rotation;
        Matrix44::FromEulerAngles(&rotation, node->GetRotation());
        Matrix44::TransformPointInPlace(&turned, rotation);
    }
    WorldPosition placed;
    WorldPosition::Offset(&placed, position, turned);
    if (g_entityAnchor != nullptr && g_entityAnchor->IsActive() && g_entityAnchor->IsAnchored(entity->GetId())) {
        return g_entityAnchor->TransformPosition(placed);
    }
    return placed;
}

WorldPosition AccessPointComponent::GetCharacterAccessPosition() const
{
    Vector3 offset{0.0f, kGuideHeight, 0.0f};
    LocatorComponent::LocatorRef own;
    if (locator != nullptr && locator->FindLocatorRecord(kCharacterAccessLocator, &own) &&
        locator->GetLocatorOffset(kCharacterAccessLocator, &offset)) {
        locator->AddModelHeightOffset(&offset);
    }
    return Place(offset);
}

WorldPosition AccessPointComponent::DefaultAccessPosition() const
{
    Vector3 offset{};
    if (locator != nullptr && !locator->GetLocatorOffset(kDefaultAccessLocator, &offset)) {
        offset = Vector3{};
    }
    return Place(offset);
}

bool AccessPointComponent::PlacedObjectOffset(const PlacedObjectGuide& guide, const WorldPosition* player, uint32_t mode,
                                              Vector3* offset)
{
    const float w = guide.width;
    const float h = guide.height;
    const bool behind = player != nullptr && IsBehind(guide.objectPosition, guide.objectRotation, *player);
    switch (guide.objectType) {
    case kTypeSide:
        *offset = Vector3{0.0f, 0.0f, behind ? -0.5f * w : 0.5f * w};
        return true;
    case kTypeRaisedA:
    case kTypeRaisedB: {
        const float a = player == nullptr ? 0.0f : (behind ? guide.backHeight : guide.frontHeight);
        *offset = Vector3{0.0f, kGuideHeight - 0.5f * h + a, behind ? -0.5f * w : 0.5f * w};
        return true;
    }
    case kTypeFront:
        *offset = Vector3{0.0f, kGuideHeight - 0.5f * h, 0.5f * w};
        return true;
    case kTypeLow:
        *offset = Vector3{0.0f, 0.5f - 0.5f * h, 0.0f};
        return true;
    case kTypeStep: {
        bool low;
        if (mode != 0) {
            low = mode == kLowerGuideMode;
        } else if (player == nullptr) {
            low = true;
        } else {
            low = player->GetAbsolutePosition().y < 0.5f * h + guide.objectPosition.GetAbsolutePosition().y - 0.5f;
        }
        *offset = low ? Vector3{0.0f, 0.5f * h + 0.5f, 0.0f} : Vector3{0.0f, kGuideHeight - 0.5f * h, 0.0f};
        return true;
    }
    default:
        return false;
    }
}

WorldPosition AccessPointComponent::ComputeAccessPosition(uint32_t mode) const
{
    const Entity* entity = GetEntity();
    const PlacedObjectPart* part = entity != nullptr && g_placedObjectRegistry != nullptr
                                       ? g_placedObjectRegistry->FindPartChecked(entity->layoutId)
                                       : nullptr;
    if (part == nullptr || part->placementRecord == nullptr ||
        (part->GetKind() != kPlacedKindA && part->GetKind() != kPlacedKindB)) {
        return DefaultAccessPosition();
    }
    PlacedObjectGuide guide;
    uint32_t type = 0;
    if (part->objectTypeRow != nullptr && part->objectTypeRow->GetKey(&type)) {
        guide.objectType = type;
    }
    guide.width = part->width;
    guide.height = part->height;
    guide.backHeight = RowFloat(part->objectTypeRow, kBackHeightWord);
    guide.frontHeight = RowFloat(part->objectTypeRow, kFrontHeightWord);
    guide.objectPosition = part->position;
    for (int i = 0; i < 3; ++i) {
        guide.objectRotation[i] = part->rotation[i];
    }
    WorldPosition playerPosition;
    const Entity* player = g_playerController != nullptr && g_playerController->controlledEntityId != 0 &&
                                   g_entityManager != nullptr
                               ? g_entityManager->FindEntity(g_playerController->controlledEntityId)
                               : nullptr;
    if (player != nullptr) {
        player->GetWorldPosition(&playerPosition);
    }
    Vector3 offset;
    if (!PlacedObjectOffset(guide, player != nullptr ? &playerPosition : nullptr, mode, &offset)) {
        return DefaultAccessPosition();
    }
    return Place(offset);
}
