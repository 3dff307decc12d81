#pragma once
// StageManager: the stage state used by the map loader. One instance, created by the world-system
// builder and reached through g_stageManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>

class StageManager : public WorldObject<StageManager> {
public:
    StageManager() = default;
    ~StageManager() override;

    // Lets go of the objects it holds for the stage (counted).
    void ReleaseHeldObjects() { ++m_heldReleases; }
    uint32_t GetHeldReleaseCount() const { return m_heldReleases; }

private:
    uint32_t m_heldReleases = 0;
};

extern StageManager* g_stageManager;
