#pragma once
// TargetPointManager: the target points. One instance, created by the world-system builder and
// reached through g_targetPointManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class TargetPointManager : public WorldObject<TargetPointManager> {
public:
    TargetPointManager() = default;
    ~TargetPointManager() override;
};

extern TargetPointManager* g_targetPointManager;
