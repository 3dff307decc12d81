#pragma once
// EventDirector: scripted events by event id. One instance, created by the world-system builder and
// reached through g_eventDirector from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>

class EventDirector : public WorldObject<EventDirector> {
public:
    EventDirector() = default;
    ~EventDirector() override;

    // The timeline id of the event that runs now; false while none runs.
    bool CurrentEventTimelineId(uint32_t* timelineId) const
    {
        if (!m_eventRunning)
            return false;
        *timelineId = m_timelineId;
        return true;
    }
    void SetCurrentEvent(bool running, uint32_t timelineId)
    {
        m_eventRunning = running;
        m_timelineId = timelineId;
    }

private:
    bool m_eventRunning = false;
    uint32_t m_timelineId = 0;
};

extern EventDirector* g_eventDirector;
