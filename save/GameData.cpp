#include "save/GameData.h"

GameData* g_gameData = nullptr;

GameData::~GameData()
{
    g_gameData = nullptr;
}
