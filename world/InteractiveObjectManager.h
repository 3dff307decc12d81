#pragma once
// InteractiveObjectManager: the two-state interactive world objects. One instance, created by the
// world-system builder and reached through g_interactiveObjectManager from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class InteractiveObjectManager : public WorldObject<InteractiveObjectManager> {
public:
    InteractiveObjectManager() = default;
    ~InteractiveObjectManager() override;
};

extern InteractiveObjectManager* g_interactiveObjectManager;
