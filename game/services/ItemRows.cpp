#include "game/services/ItemRows.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

const DataRow* FindRowOfTable(uint32_t tableId, uint32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    if (manager == nullptr)
        return nullptr;
    const DataTable* table = manager->FindTable(tableId);
    if (table == nullptr || id == 0)
        return nullptr;
    return table->FindRow(id);
}

}  // namespace

const DataRow* FindItemRow(uint32_t id)
{
    return FindRowOfTable(kItemTableId, id);
}

const DataRow* FindEquipmentRow(uint32_t id)
{
    return FindRowOfTable(kEquipmentTableId, id);
}
