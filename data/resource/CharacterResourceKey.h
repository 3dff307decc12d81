#pragma once
// CharacterResourceKey: what a shared character resource set (and a character's file set) is
// keyed by: the origin id (kind byte included; 0 means no key), the creation's timeline set
// override (a row of data table 483; 0 = the variant's own) and its option byte (non-zero: the
// character is built without animation entries and timeline packs). Ordered by origin id, then
// override, then option, all unsigned.
#include <cstdint>

struct CharacterResourceKey {
    uint32_t originId = 0;
    uint32_t timelineSetOverride = 0;
    uint8_t option = 0;

    bool operator==(const CharacterResourceKey& other) const = default;
    bool operator<(const CharacterResourceKey& other) const
    {
        if (originId != other.originId) {
            return originId < other.originId;
        }
        if (timelineSetOverride != other.timelineSetOverride) {
            return timelineSetOverride < other.timelineSetOverride;
        }
        return option < other.option;
    }
};
