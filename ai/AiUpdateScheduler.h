#pragma once
// AiUpdateScheduler: staggered AI updates. One instance, created by the world-system builder and
// reached through g_aiUpdateScheduler from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AiUpdateScheduler : public WorldObject<AiUpdateScheduler> {
public:
    AiUpdateScheduler() = default;
    ~AiUpdateScheduler() override;
};

extern AiUpdateScheduler* g_aiUpdateScheduler;
