#pragma once
// CharacterEffectClipFactory: the clip factory of the character effect data. One instance, created
// by the world-system builder and reached through g_characterEffectClipFactory until the destroy
// pass; it attaches itself to g_characterEffectTimelineContext from its Initialize to its Shutdown.
// Main thread only.
#include "story/TimelineClipFactoryBase.h"
#include "story/TimelineTypeContext.h"

class CharacterEffectClipFactory : public TimelineClipFactoryBase<CharacterEffectClipFactory, &g_characterEffectTimelineContext> {
public:
    CharacterEffectClipFactory() = default;
    ~CharacterEffectClipFactory() override;
};

extern CharacterEffectClipFactory* g_characterEffectClipFactory;
