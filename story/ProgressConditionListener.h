#pragma once
// ProgressConditionListener: the game-data listener for progress conditions. One instance, created
// by the world-system builder and reached through g_progressConditionListener from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ProgressConditionListener : public WorldObject<ProgressConditionListener> {
public:
    ProgressConditionListener() = default;
    ~ProgressConditionListener() override;
};

extern ProgressConditionListener* g_progressConditionListener;
