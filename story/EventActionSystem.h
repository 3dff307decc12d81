#pragma once
// EventActionSystem: timed event lines and event actions. One instance, created by the world-system
// builder and reached through g_eventActionSystem from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EventActionSystem : public WorldObject<EventActionSystem> {
public:
    EventActionSystem() = default;
    ~EventActionSystem() override;
};

extern EventActionSystem* g_eventActionSystem;
