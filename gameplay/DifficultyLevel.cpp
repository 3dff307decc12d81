#include "gameplay/DifficultyLevel.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

uint32_t g_difficultyLevel = 1;

}  // namespace

uint32_t GetDifficultyLevel() { return g_difficultyLevel; }

void SetDifficultyLevel(uint32_t level) { g_difficultyLevel = level; }

uint8_t GetDifficultyTier(uint32_t level)
{
    constexpr uint32_t kDifficultyTable = 577;
    constexpr uint32_t kTierByte = 56;
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kDifficultyTable) : nullptr;
    const DataRow* row = table != nullptr && table->IsUsable() ? table->FindRow(level) : nullptr;
    const auto* bytes = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    return bytes != nullptr ? bytes[kTierByte] : 0;
}
