#include "gameplay/GameConditionManager.h"

GameConditionManager* g_gameConditionManager = nullptr;

GameConditionManager::~GameConditionManager()
{
    g_gameConditionManager = nullptr;
}
