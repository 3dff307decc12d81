#pragma once
// MapLoader: the collision side of a map load, advanced once a frame by the map manager with
// whether a load is in progress. When a load starts it raises the collision pause flag and sets
// the activation radius from the current map's row; when the load has ended it sets the radius
// from the new map's row and starts the settle job, and once that job is no longer running it
// lowers the pause flag again. Owned by the map manager. Main thread only.
#include <cstdint>

class MapLoader {
public:
    // The map data table and the column of a map row that holds the activation radius.
    static constexpr uint32_t kMapTable = 11;
    static constexpr uint32_t kActivationRadiusColumn = 9;

    void Advance(bool loadInProgress);
    // The pause flag is raised by this loader (a load, or its settle job, is running).
    bool IsHoldingCollision() const { return m_phase != Phase::kIdle; }

    // The activation radius of the current map's row (column 9, a float); 0 without a row.
    static float CurrentMapActivationRadius();

private:
    enum class Phase { kIdle, kLoading, kSettling };
    Phase m_phase = Phase::kIdle;
};
