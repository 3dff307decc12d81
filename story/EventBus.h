#pragma once
// EventBus: broadcasts game events to its listeners in the order they were added. One instance,
// created by the world-system builder and reached through g_eventBus from then until the builder's
// destroy pass. A listener may add or remove listeners (itself among them) while it hears an
// event: removed listeners hear nothing more, added ones hear the next event. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "story/GameEvent.h"

class EventBus : public WorldObject<EventBus> {
public:
    EventBus() = default;
    ~EventBus() override;

    // Appends the listener (a listener added twice hears every event twice).
    void AddListener(GameEventListener* listener);
    // Removes every entry of that listener.
    void RemoveListener(GameEventListener* listener);
    void Broadcast(const GameEvent& event);
    // An event of that id with the given arguments after it.
    void Broadcast(uint32_t eventId, const GameEventArgument* arguments, uint32_t count);
    uint32_t GetListenerCount() const;

private:
    std::vector<GameEventListener*> m_listeners;  // null: removed during a broadcast
    uint32_t m_broadcastDepth = 0;
    bool m_removedDuringBroadcast = false;
};

extern EventBus* g_eventBus;
