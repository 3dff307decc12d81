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
};
