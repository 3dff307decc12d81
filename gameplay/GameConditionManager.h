#pragma once
// GameConditionManager: the game conditions. One instance, created by the world-system builder and
// reached through g_gameConditionManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class GameConditionManager : public WorldObject<GameConditionManager> {
public:
    GameConditionManager() = default;
    ~GameConditionManager() override;
};

extern GameConditionManager* g_gameConditionManager;
