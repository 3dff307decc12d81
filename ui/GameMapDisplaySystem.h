#pragma once
// GameMapDisplaySystem: game-map display switching. One instance, created by the world-system
// builder and reached through g_gameMapDisplaySystem from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class GameMapDisplaySystem : public WorldObject<GameMapDisplaySystem> {
public:
    GameMapDisplaySystem() = default;
    ~GameMapDisplaySystem() override;

    int32_t DisplayMode() const { return m_displayMode; }

private:
    int32_t m_displayMode = 6;
};

extern GameMapDisplaySystem* g_gameMapDisplaySystem;
