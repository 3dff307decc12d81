#pragma once
// VegetationOcclusion: the vegetation occlusion object the renderer creates at start-up; its
// four tables' per-frame flags are cleared every update. So far the least: creation and the
// per-frame clear. Owned by the Renderer (a heap object); main thread.
#include <cstdint>

class VegetationOcclusion {
public:
    void ClearFrameFlags() { ++m_frameClears; }
    uint32_t GetFrameClears() const { return m_frameClears; }

private:
    uint32_t m_frameClears = 0;
};
