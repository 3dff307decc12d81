#pragma once
// WorldSectorGrid: the sectored world grid around the streaming focus. One instance, created by the
// world-system builder and reached through g_worldSectorGrid from then until the builder's destroy
// pass; its world-system operations do nothing yet. It holds, per world index, the streaming
// focus, an optional override of world 0's focus, and the data-table row of the current map,
// which the collision queries read when they move the physics origin. Until the grid lays out
// sector nodes, a world point is expressed as a position without a sector (its offset in world
// space). Main thread only; the position makers only read and may be called from any thread.
#include "game/world/WorldObject.h"
#include "platform/scene/WorldPosition.h"

#include <cstdint>

class WorldSectorGrid : public WorldObject<WorldSectorGrid> {
public:
    static constexpr int32_t kWorldIndexCount = 2;
    static constexpr uint32_t kNoMapRow = 0xFFFFFFFFu;

    WorldSectorGrid() = default;
    ~WorldSectorGrid() override;

    // The focus of a world index; null for an index out of range.
    const WorldPosition* GetStreamingFocus(int32_t worldIndex) const;
    bool SetStreamingFocus(int32_t worldIndex, const WorldPosition& focus);

    // While set, the override stands in for world 0's focus.
    void SetFocusOverride(const WorldPosition& position);
    void ClearFocusOverride() { m_hasOverride = false; }
    const WorldPosition* GetFocusOverride() const { return m_hasOverride ? &m_override : nullptr; }

    // The position of a world point of the world index in the sector that contains it; false
    // (and the point as a position without a sector) for an index out of range.
    bool MakeWorldPosition(WorldPosition* out, int32_t worldIndex, const Vector3& point) const;
    bool MakeWorldPosition(WorldPosition* out, int32_t worldIndex, double x, double y, double z) const;
    // The same world point as `position`, expressed in the sector that contains it.
    bool RebaseWorldPosition(WorldPosition* out, int32_t worldIndex, const WorldPosition& position) const;

    // The map data row of the current map, kNoMapRow while no map is loaded.
    uint32_t GetCurrentMapRow() const { return m_currentMapRow; }
    void SetCurrentMapRow(uint32_t row) { m_currentMapRow = row; }

private:
    WorldPosition m_focus[kWorldIndexCount];
    WorldPosition m_override;
    bool m_hasOverride = false;
    uint32_t m_currentMapRow = kNoMapRow;
};

extern WorldSectorGrid* g_worldSectorGrid;
