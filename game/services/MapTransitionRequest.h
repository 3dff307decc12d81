#pragma once
// MapTransitionRequest: a request for a map transition as the map manager takes it: the
// transition kind, the request kind and the request record (first word, map, entry, settings,
// the 16-bit setting and the word after it, and the placement, or the default point for both).
// A plain value, copied by the map manager when it accepts it.
#include <cstdint>

struct MapTransitionRequest {
    uint32_t transitionKind = 0;
    uint32_t requestKind = 2;
    uint32_t firstWord = 0;
    uint64_t mapId = 0;
    uint32_t entryId = 0;
    uint32_t settingsWord = 0;
    uint16_t setting16 = 0;
    uint32_t wordAfter = 0;
    bool usePlacement = false;  // false: the default point for position and rotation
    float position[3] = {};
    float rotation[3] = {};
};
