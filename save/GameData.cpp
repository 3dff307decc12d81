#include "save/GameData.h"

#include <algorithm>

GameData* g_gameData = nullptr;

GameData::~GameData()
{
    g_gameData = nullptr;
}

void GameData::AddListener(GameDataListener* listener)
{
    m_listeners.push_back(listener);
}

void GameData::RemoveListener(GameDataListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
