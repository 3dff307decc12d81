#pragma once
// EventClipFactory: the clip factory of the event timelines. One instance, created by the world-
// system builder and reached through g_eventClipFactory until the destroy pass; it attaches itself
// to g_eventTimelineContext from its Initialize to its Shutdown. Main thread only.
#include "story/TimelineClipFactoryBase.h"
#include "story/TimelineTypeContext.h"

class EventClipFactory : public TimelineClipFactoryBase<EventClipFactory, &g_eventTimelineContext> {
public:
    EventClipFactory() = default;
    ~EventClipFactory() override;
};

extern EventClipFactory* g_eventClipFactory;
