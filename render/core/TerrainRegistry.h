#pragma once
// TerrainRegistry: the registered terrain objects and their per-render-view records.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class TerrainRegistry {
public:
    bool Initialize() { return true; }
    void FrameReset() {}
    void FrameBegin() {}
    void Shutdown() {}
};
