#pragma once
// BattleResultManager: the battle results. One instance, created by the world-system builder and
// reached through g_battleResultManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class BattleResultManager : public WorldObject<BattleResultManager> {
public:
    BattleResultManager() = default;
    ~BattleResultManager() override;
};

extern BattleResultManager* g_battleResultManager;
