#include "world/WorldSectorGrid.h"

WorldSectorGrid* g_worldSectorGrid = nullptr;

WorldSectorGrid::~WorldSectorGrid()
{
    g_worldSectorGrid = nullptr;
}

const WorldPosition* WorldSectorGrid::GetStreamingFocus(int32_t worldIndex) const
{
    if (worldIndex < 0 || worldIndex >= kWorldIndexCount)
        return nullptr;
    return &m_focus[worldIndex];
}

bool WorldSectorGrid::SetStreamingFocus(int32_t worldIndex, const WorldPosition& focus)
{
    if (worldIndex < 0 || worldIndex >= kWorldIndexCount)
        return false;
    m_focus[worldIndex] = focus;
    return true;
}

void WorldSectorGrid::SetFocusOverride(const WorldPosition& position)
{
    m_override = position;
    m_hasOverride = true;
}
