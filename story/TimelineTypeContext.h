#pragma once
// TimelineTypeContext: the context of one timeline family (character timelines, character effect
// data, event timelines), through which timelines of that family reach their item and clip
// factories. Three instances, each created by the world-system builder and reached through its
// own global until the destroy pass. The family's clip factory attaches itself in its Initialize
// and detaches in its Shutdown. Main thread only.
#include "game/world/WorldObject.h"

class TimelineClipFactory;
class TimelineItemFactory;

class TimelineTypeContext : public WorldObject<TimelineTypeContext> {
public:
    TimelineTypeContext() = default;
    // Clears whichever of the three globals holds this instance.
    ~TimelineTypeContext() override;

    void Attach(TimelineItemFactory* items, TimelineClipFactory* clips)
    {
        m_itemFactory = items;
        m_clipFactory = clips;
    }
    void Detach()
    {
        m_itemFactory = nullptr;
        m_clipFactory = nullptr;
    }
    TimelineItemFactory* ItemFactory() const { return m_itemFactory; }
    TimelineClipFactory* ClipFactory() const { return m_clipFactory; }

private:
    TimelineItemFactory* m_itemFactory = nullptr;
    TimelineClipFactory* m_clipFactory = nullptr;
};

extern TimelineTypeContext* g_characterTimelineContext;
extern TimelineTypeContext* g_characterEffectTimelineContext;
extern TimelineTypeContext* g_eventTimelineContext;
