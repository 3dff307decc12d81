#pragma once
// ScoreManager: the scores. One instance, created by the world-system builder and reached through
// g_scoreManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

class ScoreManager : public WorldObject<ScoreManager> {
public:
    ScoreManager() = default;
    ~ScoreManager() override;
};

extern ScoreManager* g_scoreManager;
