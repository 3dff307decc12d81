#pragma once
// MagicManager: the magic objects. One instance, created by the world-system builder and reached
// through g_magicManager from then until the builder's destroy pass; its world-system operations do
// nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class MagicManager : public WorldObject<MagicManager> {
public:
    MagicManager() = default;
    ~MagicManager() override;
};

extern MagicManager* g_magicManager;
