#pragma once
// ResourceUpdateDispatcher: runs the per-frame work of the resources that asked for it (frame
// begin hooks, flushes of written CPU copies), in parallel on the general pool or on the calling
// thread. Owned by the GPU device, made first at start-up and destroyed last. For now it counts
// the passes only; resources do not register yet. Main thread.
#include <cstdint>

class ResourceUpdateDispatcher {
public:
    bool Initialize(bool parallel);
    // At the device's end-of-frame step.
    void RunFrameBegin();
    // At the device's mid-frame step and once at shutdown.
    void RunFlush();

    bool IsParallel() const { return m_parallel; }
    uint64_t FrameBeginRuns() const { return m_frameBeginRuns; }
    uint64_t FlushRuns() const { return m_flushRuns; }

private:
    bool m_parallel = false;
    uint64_t m_frameBeginRuns = 0;
    uint64_t m_flushRuns = 0;
};
