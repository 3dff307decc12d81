#pragma once
// EventBus: broadcasts game events to its listeners. One instance, created by the world-system
// builder and reached through g_eventBus from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EventBus : public WorldObject<EventBus> {
public:
    EventBus() = default;
    ~EventBus() override;
};

extern EventBus* g_eventBus;
