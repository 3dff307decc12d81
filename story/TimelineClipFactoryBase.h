#pragma once
// TimelineClipFactoryBase: what the three clip factories (character timelines, character effect
// data, event timelines) share: each is a world object that shows its family's context its item
// and clip faces, attaching itself in Initialize and detaching in Shutdown. T is the factory
// class, Context the global of its family's TimelineTypeContext.
#include "game/world/WorldObject.h"
#include "story/TimelineFactories.h"
#include "story/TimelineTypeContext.h"

template <class T, TimelineTypeContext** Context>
class TimelineClipFactoryBase : public WorldObject<T>, public TimelineItemFactory, public TimelineClipFactory {
public:
    bool Initialize() override
    {
        if (*Context != nullptr) {
            (*Context)->Attach(this, this);
        }
        return true;
    }
    void Shutdown() override
    {
        if (*Context != nullptr) {
            (*Context)->Detach();
        }
    }
};
