#include "entity/scene/QuestAreaIds.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/OriginRows.h"
#include "story/QuestManager.h"

namespace quest_area_ids {

constexpr uint32_t kAreaColumn = 36;
constexpr uint32_t kAreaValueLimit = 10;
constexpr uint32_t kAreaTable = 919;
constexpr uint32_t kIdListAt = 8;  // {offset, count} in columns 2 and 3

}  // namespace quest_area_ids

void RefreshQuestAreaIds(IdList20& list)
{
    using namespace quest_area_ids;
    list.count = 0;
    if (g_questManager == nullptr) {
        return;
    }
    uint32_t values[kAreaValueLimit];
    uint32_t valueCount = 0;
    for (const auto& [key, row] : g_questManager->GetQuests()) {
        const uint32_t value = RowWord(row, kAreaColumn);
        if (value != 0 && valueCount < kAreaValueLimit) {
            values[valueCount++] = value;
        }
    }
    DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(kAreaTable) : nullptr;
    if (table == nullptr) {
        return;
    }
    for (uint32_t v = 0; v < valueCount; ++v) {
        const DataRow* row = table->FindRow(values[v]);
        if (row == nullptr) {
            continue;
        }
        const DataRowList ids = row->GetList(kIdListAt, sizeof(int32_t), *table);
        for (uint32_t i = 0; i < ids.count && list.count < IdList20::kCapacity; ++i) {
            const int32_t id = int32_t(ids.WordAt(i));
            if (id != 0) {
                list.ids[list.count++] = id;
            }
        }
    }
}
