#pragma once
// EntityReference: names an entity by something that outlives its id: the layout id of the map
// object that placed it (kind 1), that placed object's 64-bit handle (kind 0) or the data row of a
// party character (kind 2). It is resolved to a handle at the moment of use and is empty when the
// object is gone. A plain 16-byte value; resolving runs on the main thread (the lookups it uses
// are main-thread structures).
#include <cstdint>

#include "entity/core/EntityHandleRef.h"

class Entity;

struct EntityReference {
    static constexpr int32_t kKindPlacedObject = 0;
    static constexpr int32_t kKindLayoutId = 1;
    static constexpr int32_t kKindPartyCharacter = 2;

    int32_t id = 0;
    int32_t kind = 0;
    uint64_t handle = 0;

    static void FromPlacedObject(EntityReference* out, uint64_t placedObjectHandle);
    static void FromEntity(EntityReference* out, const Entity& entity);
    // A handle whose entity is there, or an empty ref.
    static void Resolve(const EntityReference& reference, EntityHandleRef* out);
    // The entity, or null.
    static Entity* ResolveEntity(const EntityReference& reference);
};

// The handle of the entity the placed object spawned, or an empty ref.
void ResolvePlacedObject(EntityHandleRef* out, uint64_t placedObjectHandle);
// The handle of the entity the main layer's object with the layout id spawned, or an empty ref.
void ResolveLayoutId(EntityHandleRef* out, uint32_t layoutId);

// How party characters are found: true when the party's member list holds `memberId`
// (0x01000000 | character row id), with the member's current entity id in `entityId`. The party
// system registers it; without one no entity is a party character.
using PartyMemberLookup = bool (*)(uint32_t memberId, uint32_t* entityId);
void SetPartyMemberLookup(PartyMemberLookup lookup);
