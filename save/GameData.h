#pragma once
// GameData: the root of all saved state. One instance, created by the world-system builder and
// reached through g_gameData from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class GameData : public WorldObject<GameData> {
public:
    GameData() = default;
    ~GameData() override;
};

extern GameData* g_gameData;
