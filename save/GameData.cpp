#include "save/GameData.h"

#include "save/SaveDataBlock.h"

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

void GameData::WriteReportBlocks(ReportDataArea& area, GameDataReportBlocks which) const
{
    if (which == GameDataReportBlocks::GameSave)
        WriteGameSaveReportBlock(area, m_saveBlocks);
    else
        WriteSystemFlagsReportBlock(area, m_systemFlags);
}
