#pragma once
// ReservedGameDataListener: A game-data listener whose notifications do nothing. One instance,
// created by the world-system builder and reached through g_reservedGameDataListener from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ReservedGameDataListener : public WorldObject<ReservedGameDataListener> {
public:
    ReservedGameDataListener() = default;
    ~ReservedGameDataListener() override;
};

extern ReservedGameDataListener* g_reservedGameDataListener;
