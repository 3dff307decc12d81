#pragma once
// FrameTargets: the per-frame render-target sets of the views and the frame's clears.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class FrameTargets {
public:
    void RecordFrameClears() {}
    void Shutdown() {}
};
