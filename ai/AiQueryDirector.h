#pragma once
// AiQueryDirector: the AI environment queries. One instance, created by the world-system builder
// and reached through g_aiQueryDirector from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AiQueryDirector : public WorldObject<AiQueryDirector> {
public:
    AiQueryDirector() = default;
    ~AiQueryDirector() override;
};

extern AiQueryDirector* g_aiQueryDirector;
