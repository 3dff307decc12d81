#pragma once
// StageRules: the stage rules. One instance, created by the world-system builder and reached
// through g_stageRules from then until the builder's destroy pass; its world-system operations do
// nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StageRules : public WorldObject<StageRules> {
public:
    StageRules() = default;
    ~StageRules() override;
};

extern StageRules* g_stageRules;
