#include "gameplay/WeaponStats.h"

#include <atomic>

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

constexpr uint32_t kDefinitionTable = 26;

std::atomic<WeaponStatsSource> g_weaponStatsSource{nullptr};

}  // namespace

void SetWeaponStatsSource(WeaponStatsSource source)
{
    g_weaponStatsSource.store(source, std::memory_order_release);
}

void WeaponStats::Init(uint32_t attackerIdValue, uint32_t definitionId, uint32_t contextIdValue)
{
    *this = WeaponStats();
    attackerId = attackerIdValue;
    contextId = contextIdValue;
    if (definitionId != 0) {
        const DataTableManager* tables = DataTableManager::Get();
        const DataTable* table = tables != nullptr ? tables->FindTable(kDefinitionTable) : nullptr;
        definitionRow = table != nullptr && table->IsUsable() ? table->FindRow(definitionId) : nullptr;
    }
    if (WeaponStatsSource source = g_weaponStatsSource.load(std::memory_order_acquire)) {
        (void)source(attackerId, *this);
    }
}
