#pragma once
// PracticeStageSystem: the practice stage. One instance, created by the world-system builder and
// reached through g_practiceStageSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PracticeStageSystem : public WorldObject<PracticeStageSystem> {
public:
    PracticeStageSystem() = default;
    ~PracticeStageSystem() override;
};

extern PracticeStageSystem* g_practiceStageSystem;
