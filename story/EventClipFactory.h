#pragma once
// EventClipFactory: the clip factory of the event timelines. One instance, created by the world-
// system builder and reached through g_eventClipFactory until the destroy pass. Its Initialize
// attaches it to g_eventTimelineContext as that family's item and clip factory; its Shutdown
// detaches it. Main thread only.
#include "game/world/WorldObject.h"
#include "story/TimelineFactories.h"

class EventClipFactory : public WorldObject<EventClipFactory>,
                         public TimelineItemFactory,
                         public TimelineClipFactory {
public:
    EventClipFactory() = default;
    ~EventClipFactory() override;

    bool Initialize() override;
    void Shutdown() override;
};

extern EventClipFactory* g_eventClipFactory;
