#include "game/services/ServiceRows.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

const DataTable* FindServiceTable(uint32_t tableId)
{
    const DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(tableId) : nullptr;
}

}  // namespace

const DataRow* FindServiceRow(uint32_t tableId, uint32_t id)
{
    const DataTable* table = FindServiceTable(tableId);
    if (table == nullptr || id == 0)
        return nullptr;
    return table->FindRow(id);
}

const DataRow* FindServiceRowByPair(uint32_t tableId, uint32_t id, uint32_t subId)
{
    const DataTable* table = FindServiceTable(tableId);
    return table != nullptr ? table->FindRowByPair(id, subId) : nullptr;
}

const DataRow* FindServiceRowByTriple(uint32_t tableId, uint32_t id, uint32_t subId, uint32_t third)
{
    const DataTable* table = FindServiceTable(tableId);
    if (table == nullptr)
        return nullptr;
    const DataRowSpan span = table->GetSubGroupRows(id, subId);
    for (uint32_t i = 0; i < span.count; ++i) {
        const DataRow& row = span.first[i];
        if (row.GetKeyCount() >= 3 && row.KeyAt(2) == third)
            return &row;
    }
    return nullptr;
}

uint32_t ServiceRowWord(const DataRow* row, uint32_t index)
{
    const void* data = row != nullptr ? row->GetData() : nullptr;
    if (data == nullptr)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + index * 4u, sizeof(value));
    return value;
}

float ServiceRowFloat(const DataRow* row, uint32_t index)
{
    const uint32_t bits = ServiceRowWord(row, index);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint8_t ServiceRowByte(const DataRow* row, uint32_t offset)
{
    const void* data = row != nullptr ? row->GetData() : nullptr;
    return data != nullptr ? static_cast<const uint8_t*>(data)[offset] : 0;
}
