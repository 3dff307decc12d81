#include "story/PlayerStats.h"

namespace {

uint32_t g_levelStat = 0;
uint32_t g_equipmentStat = 0;

}  // namespace

uint32_t GetPlayerLevelStat()
{
    return g_levelStat;
}

uint32_t SumEquipmentStat()
{
    return g_equipmentStat;
}

void SetPlayerStats(uint32_t levelStat, uint32_t equipmentStat)
{
    g_levelStat = levelStat;
    g_equipmentStat = equipmentStat;
}
