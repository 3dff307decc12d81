#pragma once
// AmbientSpawnerSystem: the ambient effect spawners. One instance, created by the world-system
// builder and reached through g_ambientSpawnerSystem from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AmbientSpawnerSystem : public WorldObject<AmbientSpawnerSystem> {
public:
    AmbientSpawnerSystem() = default;
    ~AmbientSpawnerSystem() override;
};

extern AmbientSpawnerSystem* g_ambientSpawnerSystem;
