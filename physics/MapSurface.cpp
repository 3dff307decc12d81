#include "physics/MapSurface.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "world/WorldSectorGrid.h"

#include <cstring>

namespace {

constexpr uint32_t kMapTable = 11;
constexpr uint32_t kMapSurfaceTable = 674;
constexpr uint32_t kSurfaceTable = 82;
constexpr uint32_t kMapSurfaceColumnAt = 56;  // column 14 of the map row
constexpr uint32_t kOverrideListAt = 4;      // {offset, count} of the override list
constexpr uint32_t kThresholdAt = 12;
constexpr uint32_t kOverrideIndexAt = 41;    // signed byte of the surface row

template <typename T>
T MapSurfaceRead(const void* record, uint32_t at)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + at, sizeof(T));
    return value;
}

// The map surface row of the current map and its table, or null.
const DataRow* CurrentMapSurfaceRow(const DataTable** table)
{
    if (g_worldSectorGrid == nullptr || g_worldSectorGrid->GetCurrentMapRow() == WorldSectorGrid::kNoMapRow)
        return nullptr;
    const void* map = GetTableRowData(kMapTable, g_worldSectorGrid->GetCurrentMapRow());
    DataTableManager* tables = DataTableManager::Get();
    *table = tables != nullptr ? tables->FindTable(kMapSurfaceTable) : nullptr;
    if (map == nullptr || *table == nullptr || !(*table)->IsUsable())
        return nullptr;
    return (*table)->FindRow(MapSurfaceRead<uint32_t>(map, kMapSurfaceColumnAt));
}

}  // namespace

uint32_t SurfaceColourForMap(uint32_t surfaceId, uint32_t colour)
{
    const DataTable* table = nullptr;
    const DataRow* mapSurface = CurrentMapSurfaceRow(&table);
    const void* surface = mapSurface != nullptr ? GetTableRowData(kSurfaceTable, surfaceId) : nullptr;
    if (surface == nullptr)
        return colour;
    const int8_t index = MapSurfaceRead<int8_t>(surface, kOverrideIndexAt);
    if (index < 0)
        return colour;
    // A list whose offset or count would reach outside the table reads as empty.
    const DataRowList overrides = mapSurface->GetList(kOverrideListAt, 4, *table);
    if (static_cast<uint32_t>(index) >= overrides.count)
        return colour;
    const uint32_t entry = overrides.WordAt(static_cast<uint32_t>(index));
    return entry == 0 ? colour : (entry | 0xFF000000u);
}

bool IsAboveMapSurfaceThreshold(float value)
{
    const DataTable* table = nullptr;
    const DataRow* mapSurface = CurrentMapSurfaceRow(&table);
    const void* record = mapSurface != nullptr ? mapSurface->GetData() : nullptr;
    return record != nullptr && value > MapSurfaceRead<float>(record, kThresholdAt);
}
