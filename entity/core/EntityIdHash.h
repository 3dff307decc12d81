#pragma once
// The hash of maps keyed by entity id: 64-bit FNV-1a over the id's four bytes, lowest first.
#include <cstddef>
#include <cstdint>

#include "entity/core/EntityId.h"

constexpr uint64_t HashEntityId(EntityId id)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 4; ++i) {
        hash ^= (id >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

struct EntityIdHash {
    size_t operator()(EntityId id) const noexcept { return static_cast<size_t>(HashEntityId(id)); }
};
