#pragma once
// NavigationLink: a connection agents may take between two points or across a strip (a ladder, a
// gap, a door): its end points, its parameter block and its flag word. Made and destroyed by the
// NavigationSystem; owned by the entity component that asked for it. Main thread.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

// The library's link parameter block.
struct NavigationLinkParams {
    float cost = 1.0f;
    float width = 0.0f;
    uint32_t kindBits = 0;
    uint32_t areaMask = 0;
    bool operator==(const NavigationLinkParams&) const = default;
};

class NavigationLink {
public:
    static constexpr uint32_t kFlagBits = 15;
    static constexpr uint32_t kAllFlags = (1u << kFlagBits) - 1;
    // Bit of the word before the flag word: every one of the 15 flags is set.
    static constexpr uint32_t kAllFlagsSet = 0x8;

    WorldPosition points[4];
    uint32_t pointCount = 2;
    NavigationLinkParams params;
    // Bit 0: first flag byte set; bit 1: second flag byte set.
    uint32_t creationFlags = 0;
    uint32_t stateWord = 0;
    uint32_t flagWord = NavigationLink::kAllFlags;
    bool handleValid = true;
    // Link flag 2: a link agents jump or climb along.
    uint32_t linkFlags = 0;

    // Sets or clears flag `bit` (below 15); the word before follows whether all 15 are set.
    void SetFlag(uint32_t bit, bool on)
    {
        if (bit >= kFlagBits) {
            return;
        }
        flagWord = on ? (flagWord | (1u << bit)) : (flagWord & ~(1u << bit));
        stateWord = (flagWord & kAllFlags) == kAllFlags ? (stateWord | kAllFlagsSet) : (stateWord & ~kAllFlagsSet);
    }
};
