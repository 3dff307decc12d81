#pragma once
// BattleParameterSystemB: the battle-parameter system (second). One instance, created by the world-
// system builder and reached through g_battleParameterSystemB from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class BattleParameterSystemB : public WorldObject<BattleParameterSystemB> {
public:
    BattleParameterSystemB() = default;
    ~BattleParameterSystemB() override;
};

extern BattleParameterSystemB* g_battleParameterSystemB;
