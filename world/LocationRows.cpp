#include "world/LocationRows.h"

#include <cstring>
#include <limits>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "world/PlacedObjectRegistry.h"

namespace {

constexpr uint32_t kLocationTable = 230;
constexpr uint32_t kMapTable = 277;
constexpr uint32_t kArrivalWord = 6;
constexpr uint32_t kMapWord = 9;
constexpr uint32_t kExcludedByte = 44;

uint32_t LocationWord(const uint8_t* data, uint32_t index)
{
    uint32_t value = 0;
    std::memcpy(&value, data + index * 4u, sizeof(value));
    return value;
}

DataTable* FindLocationTable(uint32_t id)
{
    DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(id) : nullptr;
}

}  // namespace

const DataRow* FindMapLocationRow(uint32_t mapId, uint32_t subId)
{
    DataTable* table = FindLocationTable(kMapTable);
    return table != nullptr ? table->FindRowByPair(mapId, subId) : nullptr;
}

int32_t NearestLocationRow(const Vector3& position, uint64_t mapId)
{
    DataTable* table = FindLocationTable(kLocationTable);
    if (table == nullptr || g_placedObjectRegistry == nullptr) {
        return 0;
    }
    int32_t nearest = 0;
    float nearestDistance = std::numeric_limits<float>::max();
    for (uint64_t i = 0; i < table->RowCount(); ++i) {
        const DataRow* row = table->GetRowAt(i);
        const auto* data = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
        uint32_t location = 0;
        // A record too short for the words read here is passed over.
        if (data == nullptr || !row->GetKey(&location) || table->GetRecordSize(row) <= kExcludedByte) {
            continue;
        }
        if ((mapId != 0 && LocationWord(data, kMapWord) != uint32_t(mapId)) || data[kExcludedByte] != 0) {
            continue;
        }
        const PlacedObjectPart* arrival = g_placedObjectRegistry->FindPartChecked(LocationWord(data, kArrivalWord));
        if (arrival == nullptr) {
            continue;
        }
        const Vector3 at = arrival->position.GetAbsolutePosition();
        const float dx = at.x - position.x;
        const float dz = at.z - position.z;
        const float distance = dx * dx + dz * dz;
        if (distance < nearestDistance) {
            nearest = int32_t(location);
            nearestDistance = distance;
        }
    }
    return nearest;
}
