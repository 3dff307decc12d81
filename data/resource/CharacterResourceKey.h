#pragma once
// CharacterResourceKey: what a shared character resource set (and a character's file plan) is
// keyed by: the origin id (kind byte included; 0 means no key), the creation's variant and its
// option byte. Ordered by origin id, then variant, then option, all unsigned.
#include <cstdint>

struct CharacterResourceKey {
    uint32_t originId = 0;
    uint32_t variant = 0;
    uint8_t option = 0;

    bool operator==(const CharacterResourceKey& other) const = default;
    bool operator<(const CharacterResourceKey& other) const
    {
        if (originId != other.originId) {
            return originId < other.originId;
        }
        if (variant != other.variant) {
            return variant < other.variant;
        }
        return option < other.option;
    }
};
