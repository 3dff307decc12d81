#pragma once
// StageManager: the stage state used by the map loader. One instance, created by the world-system
// builder and reached through g_stageManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StageManager : public WorldObject<StageManager> {
public:
    StageManager() = default;
    ~StageManager() override;
};

extern StageManager* g_stageManager;
