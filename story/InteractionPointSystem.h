#pragma once
// InteractionPointSystem: interaction points placed from data rows. One instance, created by the
// world-system builder and reached through g_interactionPointSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class InteractionPointSystem : public WorldObject<InteractionPointSystem> {
public:
    InteractionPointSystem() = default;
    ~InteractionPointSystem() override;
};

extern InteractionPointSystem* g_interactionPointSystem;
