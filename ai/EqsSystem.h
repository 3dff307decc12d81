#pragma once
// EqsSystem: the environment query system. One instance, created by the world-system builder and
// reached through g_eqsSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EqsSystem : public WorldObject<EqsSystem> {
public:
    EqsSystem() = default;
    ~EqsSystem() override;
};

extern EqsSystem* g_eqsSystem;
