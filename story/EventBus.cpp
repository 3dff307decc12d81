#include "story/EventBus.h"

#include <algorithm>

EventBus* g_eventBus = nullptr;

EventBus::~EventBus()
{
    g_eventBus = nullptr;
}

void EventBus::AddListener(GameEventListener* listener)
{
    if (listener != nullptr) {
        m_listeners.push_back(listener);
    }
}

void EventBus::RemoveListener(GameEventListener* listener)
{
    if (m_broadcastDepth != 0) {
        // The broadcast walks the list by index: the entries stay until it ends.
        for (GameEventListener*& entry : m_listeners) {
            if (entry == listener) {
                entry = nullptr;
                m_removedDuringBroadcast = true;
            }
        }
        return;
    }
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void EventBus::Broadcast(const GameEvent& event)
{
    ++m_broadcastDepth;
    // Listeners added meanwhile hear the next event.
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count; ++i) {
        if (GameEventListener* listener = m_listeners[i]) {
            listener->OnGameEvent(event);
        }
    }
    if (--m_broadcastDepth == 0 && m_removedDuringBroadcast) {
        m_removedDuringBroadcast = false;
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    }
}

void EventBus::Broadcast(uint32_t eventId, const GameEventArgument* arguments, uint32_t count)
{
    GameEvent event;
    event.Add(GameEvent::kKindEventId, eventId);
    for (uint32_t i = 0; i < count; ++i) {
        event.Add(arguments[i].kind, arguments[i].value);
    }
    Broadcast(event);
}

uint32_t EventBus::GetListenerCount() const
{
    return static_cast<uint32_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                               [](GameEventListener* l) { return l != nullptr; }));
}
