#pragma once
// CharacterClipFactory: the clip factory of the character timelines. One instance, created by the
// world-system builder and reached through g_characterClipFactory until the destroy pass. Its
// Initialize attaches it to g_characterTimelineContext as that family's item and clip factory; its
// Shutdown detaches it. Main thread only.
#include "game/world/WorldObject.h"
#include "story/TimelineFactories.h"

class CharacterClipFactory : public WorldObject<CharacterClipFactory>,
                             public TimelineItemFactory,
                             public TimelineClipFactory {
public:
    CharacterClipFactory() = default;
    ~CharacterClipFactory() override;

    bool Initialize() override;
    void Shutdown() override;
};

extern CharacterClipFactory* g_characterClipFactory;
