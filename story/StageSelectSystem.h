#pragma once
// StageSelectSystem: stage selection. One instance, created by the world-system builder and reached
// through g_stageSelectSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StageSelectSystem : public WorldObject<StageSelectSystem> {
public:
    StageSelectSystem() = default;
    ~StageSelectSystem() override;
};

extern StageSelectSystem* g_stageSelectSystem;
