#pragma once
// VegetationManager: the tree resources and their per-frame state, with the vegetation members
// the renderer drives (scratch, instance slots and generation, per-world state and views,
// workers). So far the least the renderer needs: initialisation, frame steps and release succeed
// and do nothing until the vegetation renderer fills them in place. Owned by the Renderer; main
// thread.
#include <cstdint>

class VegetationManager {
public:
    bool Initialize() { return true; }
    void FrameStep() {}
    void Release() {}
    // Drops the cached per-world views (a swap-chain or device event made them stale); counted.
    void ResetWorldViews() { ++m_worldViewResets; }
    uint32_t GetWorldViewResets() const { return m_worldViewResets; }

private:
    uint32_t m_worldViewResets = 0;
};
