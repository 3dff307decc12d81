#pragma once
// NavigationSystem: the navigation service. One instance, created by the world-system builder and
// reached through g_navigationSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class NavigationSystem : public WorldObject<NavigationSystem> {
public:
    NavigationSystem() = default;
    ~NavigationSystem() override;
};

extern NavigationSystem* g_navigationSystem;
