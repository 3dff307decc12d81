#pragma once
// SceneNodeWatchList: up to 4096 positional sources re-entered into a spatial index when their
// transform node moves.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class SceneNodeWatchList {
public:
    void SetUtilityState(void* state) { m_utilityState = state; }
    void FrameStep() {}

private:
    void* m_utilityState = nullptr;
};
