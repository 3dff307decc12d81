#pragma once
// HitManager: the per-frame hit lists. One instance, created by the world-system builder and
// reached through g_hitManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class HitManager : public WorldObject<HitManager> {
public:
    HitManager() = default;
    ~HitManager() override;
};

extern HitManager* g_hitManager;
