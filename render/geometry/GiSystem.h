#pragma once
// GiSystem: the global illumination state (light probes and GI volumes). So far the least the
// renderer needs: its three initialisation steps, the volumes' initialisation, its frame step
// and shutdown succeed and do nothing until the GI renderer fills them in place. Owned by the
// Renderer; main thread.
#include <cstdint>

class GiSystem {
public:
    bool InitializeStep(uint32_t step)
    {
        (void)step;
        return true;
    }
    bool InitializeVolumes() { return true; }
    void FrameStep() {}
    void Shutdown() {}
};
