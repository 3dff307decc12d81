#pragma once
// EventActionSystem: timed event lines and event actions. One instance, created by the world-system
// builder and reached through g_eventActionSystem from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"

// One entry of the event-action list; its kind tells the frame step what it stands for.
class EventActionEntry {
public:
    virtual ~EventActionEntry() = default;
    virtual uint32_t GetKind() const = 0;
};

class EventActionSystem : public WorldObject<EventActionSystem> {
public:
    EventActionSystem() = default;
    ~EventActionSystem() override;

    // State bit 0: an entry of kind 1 was asked for by the player this frame.
    static constexpr uint32_t kStateActionRequested = 1u << 0;

    uint32_t state = 0;
    bool active = false;
    // Entries in list order; owned by whoever added them.
    std::vector<EventActionEntry*> entries;
};

extern EventActionSystem* g_eventActionSystem;
