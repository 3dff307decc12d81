#include "gameplay/EquippedItems.h"

#include "save/GameData.h"

bool IsItemEquipped(uint32_t itemId)
{
    if (g_gameData == nullptr || itemId == 0) {
        return false;
    }
    for (uint32_t slot : g_gameData->SaveBlocks().equipmentSlots) {
        if (slot == itemId) {
            return true;
        }
    }
    return false;
}

uint32_t GetEquippedItemId(uint32_t slot, uint32_t)
{
    if (g_gameData == nullptr || slot >= GameSaveBlocks::kEquipmentSlotCount) {
        return 0;
    }
    return g_gameData->SaveBlocks().equipmentSlots[slot];
}
