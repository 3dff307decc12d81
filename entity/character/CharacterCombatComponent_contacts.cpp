// The combat component's contact questions: which of its aim, alternative and stomp parts touch
// something where they are now. A part's contact test is the overlap query of its body's shape
// in the body's current place; the body itself never counts.
#include "entity/character/CharacterCombatComponent.h"

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/core/Entity.h"
#include "gameplay/PartySystem.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"

namespace combat_contacts {

constexpr uint32_t kMaxContacts = 32;
// The layers a stomp part looks for characters in.
constexpr uint64_t kStompLayers = (uint64_t(1) << 19) | (uint64_t(1) << 28);
constexpr float kStompHeight = 0.2f;

using ContactList = CollisionResults<CollisionBody*, kMaxContacts>;

// Whether the part's body is in the world.
bool IsInWorld(const AttachedCollisionObject* object)
{
    return object != nullptr && (object->GetActivationFlags() & CollisionBody::kInSimulation) != 0;
}

// Whether the physics world can test the shape (the overlap query takes spheres, capsules,
// boxes and cylinders).
bool IsTestableShape(const ShapeDesc& shape)
{
    switch (shape.kind) {
    case ShapeDescKind::Sphere:
    case ShapeDescKind::Capsule:
    case ShapeDescKind::Box:
    case ShapeDescKind::Cylinder: return true;
    default: return false;
    }
}

// The bodies other than the object itself that its shape overlaps in the layers, in the order
// the query gives them; the count written.
uint32_t Contacts(const AttachedCollisionObject& object, uint64_t layers, ContactList& found)
{
    if (g_collisionQueryManager == nullptr || layers == 0) {
        return 0;
    }
    const PlacedShape placed{object.GetShape(), object.GetWorldPosition(), object.GetRotation()};
    const int32_t count = g_collisionQueryManager->QueryOverlaps(placed, layers, &found);
    uint32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (found[i] != nullptr && found[i] != &object) {
            found[static_cast<int32_t>(kept++)] = found[i];
        }
    }
    return kept;
}

bool TouchesAnything(const AttachedCollisionObject* object)
{
    ContactList found;
    return IsInWorld(object) && Contacts(*object, object->GetDefaults().filter.collideWith, found) > 0;
}

}  // namespace combat_contacts

namespace cc = combat_contacts;

bool CharacterCombatComponent::IsAnyAimPartActive() const
{
    for (uint64_t i = 0; i < aimParts.count; ++i) {
        const CollisionPartEntry& entry = aimParts.entries[i];
        if (entry.kind == CollisionPartEntry::kAim && cc::TouchesAnything(entry.object)) {
            return true;
        }
    }
    return false;
}

AttachedCollisionObject* CharacterCombatComponent::FindActiveAlternativePart() const
{
    for (uint64_t i = 0; i < specialParts.count; ++i) {
        const CollisionPartEntry& entry = specialParts.entries[i];
        if (entry.kind == CollisionPartEntry::kNamedAlternative && cc::TouchesAnything(entry.object)) {
            return entry.object;
        }
    }
    return nullptr;
}

CollisionBody* CharacterCombatComponent::FindOverlappedHostile() const
{
    Entity* entity = GetEntity();
    if (entity == nullptr || g_partySystem == nullptr || entity->GetId() != g_partySystem->GetLeaderId()) {
        return nullptr;
    }
    const CharacterSide* character = GetCharacterSide(*entity);
    float height = 0.0f;
    if (character == nullptr || !character->GetHeightAboveGroundProbe(*entity, &height) || !(height > cc::kStompHeight)) {
        return nullptr;
    }
    const AttachedCollisionObject* stomp = nullptr;
    for (uint64_t i = 0; i < specialParts.count && stomp == nullptr; ++i) {
        const CollisionPartEntry& entry = specialParts.entries[i];
        if (entry.kind == CollisionPartEntry::kStomp && cc::IsInWorld(entry.object) && cc::IsTestableShape(entry.object->GetShape())) {
            stomp = entry.object;
        }
    }
    if (stomp == nullptr) {
        return nullptr;
    }
    cc::ContactList found;
    const uint32_t count = cc::Contacts(*stomp, cc::kStompLayers, found);
    const Entity* player = combat_lookups::FindLiveEntity(combat_lookups::ControlledEntityId());
    const auto* playerModules = player != nullptr ? player->Get<BehaviourModuleComponent>() : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        CollisionBody* body = found[static_cast<int32_t>(i)];
        const uint32_t ownerId = body->Owner().entityId;
        const Entity* owner = ownerId != entity->GetId() ? combat_lookups::FindLiveEntity(ownerId) : nullptr;
        const auto* other = owner != nullptr ? owner->Get<CharacterCombatComponent>() : nullptr;
        if (other != nullptr && other->team != team && (playerModules == nullptr || !playerModules->targeting.Excludes(ownerId))) {
            return body;
        }
    }
    return nullptr;
}
