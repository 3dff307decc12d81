#include "story/BattleResultManager.h"

BattleResultManager* g_battleResultManager = nullptr;

BattleResultManager::~BattleResultManager()
{
    g_battleResultManager = nullptr;
}
