#pragma once
// AiMovementSystem: AI movement. One instance, created by the world-system builder and reached
// through g_aiMovementSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AiMovementSystem : public WorldObject<AiMovementSystem> {
public:
    AiMovementSystem() = default;
    ~AiMovementSystem() override;
};

extern AiMovementSystem* g_aiMovementSystem;
