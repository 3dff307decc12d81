#include "world/MapLoader.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "world/MapLoadCollision.h"
#include "world/WorldSectorGrid.h"

#include <cstring>

MapLoadCollision* g_mapLoadCollision = nullptr;

float MapLoader::CurrentMapActivationRadius()
{
    if (g_worldSectorGrid == nullptr || g_worldSectorGrid->GetCurrentMapRow() == WorldSectorGrid::kNoMapRow)
        return 0.0f;
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kMapTable) : nullptr;
    if (table == nullptr || !table->IsUsable())
        return 0.0f;
    const DataRow* row = table->FindRow(g_worldSectorGrid->GetCurrentMapRow());
    const uint32_t at = kActivationRadiusColumn * 4;
    if (row == nullptr || row->IsDisabled() || row->GetData() == nullptr || table->GetRecordSize(row) < at + 4)
        return 0.0f;
    float radius;
    std::memcpy(&radius, static_cast<const uint8_t*>(row->GetData()) + at, sizeof(radius));
    return radius;
}

void MapLoader::Advance(bool loadInProgress)
{
    MapLoadCollision* collision = g_mapLoadCollision;
    switch (m_phase) {
    case Phase::kIdle:
        if (!loadInProgress)
            return;
        if (collision != nullptr) {
            collision->SetLoadPaused(true);
            collision->SetLoadActivationRadius(CurrentMapActivationRadius());
        }
        m_phase = Phase::kLoading;
        return;
    case Phase::kLoading:
        if (loadInProgress)
            return;
        // The new map's bodies are queued: make them all before play resumes.
        if (collision != nullptr) {
            collision->SetLoadActivationRadius(CurrentMapActivationRadius());
            collision->StartSettleJob();
        }
        m_phase = Phase::kSettling;
        [[fallthrough]];
    case Phase::kSettling:
        if (collision != nullptr && collision->IsSettleJobRunning())
            return;
        if (loadInProgress) {
            m_phase = Phase::kLoading;  // the next load began meanwhile: stay paused
            return;
        }
        if (collision != nullptr)
            collision->SetLoadPaused(false);
        m_phase = Phase::kIdle;
        return;
    }
}
