#pragma once
// EventDirector: scripted events by event id. One instance, created by the world-system builder and
// reached through g_eventDirector from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EventDirector : public WorldObject<EventDirector> {
public:
    EventDirector() = default;
    ~EventDirector() override;
};

extern EventDirector* g_eventDirector;
