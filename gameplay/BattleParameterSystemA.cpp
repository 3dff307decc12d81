#include "gameplay/BattleParameterSystemA.h"

BattleParameterSystemA* g_battleParameterSystemA = nullptr;

BattleParameterSystemA::~BattleParameterSystemA()
{
    g_battleParameterSystemA = nullptr;
}
