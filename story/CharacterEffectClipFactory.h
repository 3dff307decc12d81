#pragma once
// CharacterEffectClipFactory: the clip factory of the character effect data. One instance, created
// by the world-system builder and reached through g_characterEffectClipFactory until the destroy
// pass. Its Initialize attaches it to g_characterEffectTimelineContext as that family's item and
// clip factory; its Shutdown detaches it. Main thread only.
#include "game/world/WorldObject.h"
#include "story/TimelineFactories.h"

class CharacterEffectClipFactory : public WorldObject<CharacterEffectClipFactory>,
                                   public TimelineItemFactory,
                                   public TimelineClipFactory {
public:
    CharacterEffectClipFactory() = default;
    ~CharacterEffectClipFactory() override;

    bool Initialize() override;
    void Shutdown() override;
};

extern CharacterEffectClipFactory* g_characterEffectClipFactory;
