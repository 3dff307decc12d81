#include "entity/components/CharacterComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "physics/CollisionQueryManager.h"
#include "vfx/EffectInstance.h"

namespace character_contacts {

// The contact point of a character's feet.
constexpr int32_t kContactLocator = 1035;
constexpr float kContactLift = 0.5f;
constexpr uint64_t kContactRayLayers = 0x40;
constexpr uint32_t kTakeOffKind = 3;
constexpr uint32_t kLandingKind = 4;

// Where a contact effect goes and what it stands on.
struct ContactPlace {
    WorldPosition position;
    uint32_t surfaceRowId = 0;
    uint32_t colour = 0xffffffffu;
    float surfaceValue = 0.0f;
};

// A ray `reach` down from `start`; false on a miss.
bool CastContactRay(const WorldPosition& start, float reach, ContactPlace* out)
{
    CollisionResults<CollisionDetailedHit, 1> hits;
    if (g_collisionQueryManager == nullptr ||
        g_collisionQueryManager->CastRayDetailed(0.0f, start, Vector3{0.0f, -reach, 0.0f}, kContactRayLayers, 0, 0,
                                                 &hits) == 0) {
        return false;
    }
    out->position = WorldPosition{hits[0].sector, hits[0].point};
    out->surfaceRowId = hits[0].surfaceAttribute;
    out->colour = hits[0].surfaceColour;
    out->surfaceValue = hits[0].surfaceValue;
    return true;
}

}  // namespace character_contacts

void CharacterComponent::EmitFootContactEffect()
{
    EmitContactEffect(character_contacts::kTakeOffKind);
}

void CharacterComponent::EmitBodyContactEffect()
{
    EmitContactEffect(character_contacts::kLandingKind);
}

void CharacterComponent::EmitContactEffect(uint32_t kind)
{
    using namespace character_contacts;
    Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (footProbeHit.body == nullptr || entity == nullptr) {
        return;
    }
    WorldPosition contact;
    LocatorComponent* locators = entity->Get<LocatorComponent>();
    if (locators == nullptr || !locators->GetLocatorWorldPosition(kContactLocator, &contact)) {
        entity->GetWorldPosition(&contact);
    }
    WorldPosition start;
    WorldPosition::Offset(&start, contact, Vector3{0.0f, kContactLift, 0.0f});
    ContactPlace place;
    const bool takeOff = kind == kTakeOffKind;
    const bool cast = takeOff ? nearGround != 0 : true;
    if (!cast || !CastContactRay(start, takeOff ? 1.0f : 0.7f, &place)) {
        // The foot probe's surface, at its hit for a take-off and at the entity for a landing.
        place = ContactPlace{};
        place.surfaceRowId = footProbeHit.surfaceAttribute;
        if (takeOff) {
            place.position = WorldPosition{footProbeHit.sector, footProbeHit.points[0]};
        } else {
            entity->GetWorldPosition(&place.position);
        }
    }
    if (EffectInstance* instance = PlayFootstepEffect(kind, place.surfaceRowId, place.colour, place.position,
                                                      place.surfaceValue)) {
        instance->Release();
    }
}

void CharacterComponent::TrackFootContacts(float frameSeconds)
{
    if (IsSuspended() || (flags & kNoFootContactUpdate) != 0 || frameSeconds <= 0.0f) {
        return;
    }
    // The foot contact records advance here once the character has them (footContactCount).
}

void CharacterComponent::UpdateFootContacts()
{
    if (IsSuspended()) {
        return;
    }
    if (pendingTakeOffEffect != 0) {
        pendingTakeOffEffect = 0;
        EmitFootContactEffect();
    }
    if (pendingLandingEffect != 0) {
        pendingLandingEffect = 0;
        EmitBodyContactEffect();
    }
    if ((flags & kNoFootContactUpdate) != 0) {
        return;
    }
    const uint64_t count = footContactCount < kMaxFootContacts ? footContactCount : kMaxFootContacts;
    for (uint64_t i = 0; i < count; ++i) {
        FootContact& contact = footContacts[i];
        if (contact.enabled == 0) {
            continue;
        }
        EmitFootContact(contact);
    }
}
