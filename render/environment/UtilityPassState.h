#pragma once
// UtilityPassState: state shared by the frequently-used utility pass and the night sky.
// So far the least the renderer needs: its steps succeed and do nothing until its own
// code fills them in place. Owned by the Renderer; main thread.
#include <cstdint>

class UtilityPassState {
public:
    bool Initialize() { return true; }
    void FrameStep() {}
    void Shutdown() {}
};
