#include "entity/scene/SceneRows.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

DataTable* FindSceneTable(uint32_t id)
{
    DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(id) : nullptr;
}

int32_t SceneRowInt(const DataRow* row, uint32_t index)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    int32_t value = 0;
    if (data != nullptr) {
        std::memcpy(&value, data + index * 4u, sizeof(value));
    }
    return value;
}

uint8_t SceneRowByte(const DataRow* row, uint32_t offset)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    return data != nullptr ? data[offset] : uint8_t(0);
}

int16_t SceneRowShort(const DataRow* row, uint32_t offset)
{
    const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    int16_t value = 0;
    if (data != nullptr) {
        std::memcpy(&value, data + offset, sizeof(value));
    }
    return value;
}
