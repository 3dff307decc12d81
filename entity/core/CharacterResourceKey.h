#pragma once
// CharacterKeyContext: a character resource key with what the component managers need beside it.
#include "data/resource/CharacterResourceKey.h"
#include "entity/core/OriginRows.h"

class EntityManager;

// What the component managers get with a key: the entity manager and the key's origin rows.
struct CharacterKeyContext {
    EntityManager* manager = nullptr;
    CharacterResourceKey key;
    OriginRows rows;
    // Set when the key's set is kept in the entity manager's character resource cache, which
    // asks the managers again when the set is released: only then may a manager take references
    // (to other keys' sets) that its release gives back.
    uint8_t preload = 0;
};
