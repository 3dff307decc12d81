#pragma once
// CharacterFileDescriptionCache: character file descriptions by character resource key. One
// instance, created by the world-system builder and reached through g_characterFileDescriptionCache
// from then until the builder's destroy pass; its world-system operations do nothing yet. Main
// thread only.
#include "game/world/WorldObject.h"

class CharacterFileDescriptionCache : public WorldObject<CharacterFileDescriptionCache> {
public:
    CharacterFileDescriptionCache() = default;
    ~CharacterFileDescriptionCache() override;
};

extern CharacterFileDescriptionCache* g_characterFileDescriptionCache;
