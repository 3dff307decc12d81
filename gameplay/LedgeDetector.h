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
};
