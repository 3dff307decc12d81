#pragma once
// BattleParameterSystemA: the battle-parameter system (first). One instance, created by the world-
// system builder and reached through g_battleParameterSystemA from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class BattleParameterSystemA : public WorldObject<BattleParameterSystemA> {
public:
    BattleParameterSystemA() = default;
    ~BattleParameterSystemA() override;
};

extern BattleParameterSystemA* g_battleParameterSystemA;
