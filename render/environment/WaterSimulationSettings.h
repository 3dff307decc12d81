#pragma once
// WaterSimulationSettings: water parameters shared by the water passes.
// So far the least the renderer needs: its steps succeed and do nothing until its own
// code fills them in place. Owned by the Renderer; main thread.
#include <cstdint>

class WaterSimulationSettings {
public:
    bool Initialize() { return true; }
    // The late-update group's step.
    void LateStep() {}
};
