#pragma once
// LedgeDetector: looks ahead of a character for a ledge, a step or a grab point. Kept by value
// in the character component, which is its owner. Main thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct LedgeDetector {
    void* owner = nullptr;
    int32_t candidateId = -1;  // none
    Vector3 points[4];
    WorldPosition candidate;
    uint8_t enabled = 0;
    uint8_t leader = 0;
    uint8_t rowByte = 0;  // enabled for characters that are not led by the player
    uint32_t mode = 0;
    // The search's findings: whether a candidate is held (at `candidate`) and for how long it has
    // been seen, a second candidate behind it, and its flag byte (bit 0: vaulting allowed).
    uint8_t hasCandidate = 0;
    uint8_t hasSecondCandidate = 0;
    uint8_t candidateFlags = 0;
    float seenSeconds = 0.0f;
    // Reach distances from the rows of data table 833 (index 0 grab, 1 vault).
    float reach[2] = {};
    float GetReach(uint32_t index) const { return index < 2 ? reach[index] : 0.0f; }
};
