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

bool WorldSectorGrid::MakeWorldPosition(WorldPosition* out, int32_t worldIndex, const Vector3& point) const
{
    *out = WorldPosition{};
    out->local = point;
    return worldIndex >= 0 && worldIndex < kWorldIndexCount;
}

bool WorldSectorGrid::MakeWorldPosition(WorldPosition* out, int32_t worldIndex, double x, double y, double z) const
{
    return MakeWorldPosition(out, worldIndex, Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

bool WorldSectorGrid::RebaseWorldPosition(WorldPosition* out, int32_t worldIndex, const WorldPosition& position) const
{
    // Read the point before writing: `out` may be `position`.
    const Vector3 point = position.GetAbsolutePosition();
    return MakeWorldPosition(out, worldIndex, point);
}
