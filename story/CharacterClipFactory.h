#pragma once
// CharacterClipFactory: the clip factory of the character timelines. One instance, created by the
// world-system builder and reached through g_characterClipFactory until the destroy pass; it
// attaches itself to g_characterTimelineContext from its Initialize to its Shutdown. Main thread
// only.
#include "story/TimelineClipFactoryBase.h"
#include "story/TimelineTypeContext.h"

class CharacterClipFactory : public TimelineClipFactoryBase<CharacterClipFactory, &g_characterTimelineContext> {
public:
    CharacterClipFactory() = default;
    ~CharacterClipFactory() override;
};

extern CharacterClipFactory* g_characterClipFactory;
