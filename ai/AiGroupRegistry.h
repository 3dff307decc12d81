#pragma once
// AiGroupRegistry: the AI groups. One instance, created by the world-system builder and reached
// through g_aiGroupRegistry from then until the builder's destroy pass; its world-system operations
// do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AiGroupRegistry : public WorldObject<AiGroupRegistry> {
public:
    AiGroupRegistry() = default;
    ~AiGroupRegistry() override;
};

extern AiGroupRegistry* g_aiGroupRegistry;
