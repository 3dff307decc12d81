#pragma once
// FlowComponentPool: the pool of flow-node components. One instance, created by the world-system
// builder and reached through g_flowComponentPool from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class FlowComponentPool : public WorldObject<FlowComponentPool> {
public:
    FlowComponentPool() = default;
    ~FlowComponentPool() override;
};

extern FlowComponentPool* g_flowComponentPool;
