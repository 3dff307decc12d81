#pragma once
// FallTracker: where a character's current fall started and what it has noticed of it. The
// character resets it whenever it lands, teleports or an action ends the fall; the fall-height
// signals read it. A plain record kept by value in the character component; main thread.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

struct FallTracker {
    WorldPosition position;
    uint32_t flags = 0;

    void Reset()
    {
        position = WorldPosition{};
        flags = 0;
    }
};
