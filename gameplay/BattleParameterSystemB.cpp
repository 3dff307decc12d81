#include "gameplay/BattleParameterSystemB.h"

BattleParameterSystemB* g_battleParameterSystemB = nullptr;

BattleParameterSystemB::~BattleParameterSystemB()
{
    g_battleParameterSystemB = nullptr;
}
