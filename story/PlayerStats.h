#pragma once
// The player's level stat and the sum of the equipment stat: the two values player-side damage
// to destructible objects is based on. The party and inventory keep them current through
// SetPlayerStats; readers on the main thread.
#include <cstdint>

uint32_t GetPlayerLevelStat();
uint32_t SumEquipmentStat();
void SetPlayerStats(uint32_t levelStat, uint32_t equipmentStat);
