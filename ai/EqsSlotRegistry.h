#pragma once
// EqsSlotRegistry: the query part registration slots. One instance, created by the world-system
// builder and reached through g_eqsSlotRegistry from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EqsSlotRegistry : public WorldObject<EqsSlotRegistry> {
public:
    EqsSlotRegistry() = default;
    ~EqsSlotRegistry() override;
};

extern EqsSlotRegistry* g_eqsSlotRegistry;
