#pragma once
// LeaderMovementParameters: the movement parameters of the controlled character. One instance,
// created by the world-system builder and reached through g_leaderMovementParameters from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class LeaderMovementParameters : public WorldObject<LeaderMovementParameters> {
public:
    LeaderMovementParameters() = default;
    ~LeaderMovementParameters() override;
};

extern LeaderMovementParameters* g_leaderMovementParameters;
