#pragma once
// CharacterSkinSystem: character and weapon skins. One instance, created by the world-system
// builder and reached through g_characterSkinSystem from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CharacterSkinSystem : public WorldObject<CharacterSkinSystem> {
public:
    CharacterSkinSystem() = default;
    ~CharacterSkinSystem() override;
};

extern CharacterSkinSystem* g_characterSkinSystem;
