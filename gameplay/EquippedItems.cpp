#include "gameplay/EquippedItems.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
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

uint32_t SumEquipmentBonus(uint32_t bonusType)
{
    constexpr uint32_t kEquipmentTable = 370;
    constexpr uint32_t kBonusTypeColumn = 10;
    constexpr uint32_t kBonusColumn = 18;
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kEquipmentTable) : nullptr;
    if (table == nullptr || !table->IsUsable()) {
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t slot = 0; slot < GameSaveBlocks::kEquipmentSlotCount; ++slot) {
        const uint32_t item = GetEquippedItemId(slot, 0);
        const DataRow* row = item != 0 ? table->FindRow(item) : nullptr;
        const auto* words = row != nullptr ? static_cast<const uint32_t*>(row->GetData()) : nullptr;
        if (words != nullptr && words[kBonusTypeColumn] == bonusType) {
            sum += words[kBonusColumn];
        }
    }
    return sum;
}
