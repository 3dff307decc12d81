#pragma once
// ResourceUpdateDispatcher: the two sets of buffer and texture implementations that need work
// every frame: the per-frame set (frame-begin hooks of objects that read back or track states)
// and the flush set (objects whose CPU-written data goes to the GPU at the mid-frame step). Owned
// by the GPU device, made first at start-up and destroyed last. Adds and removes come from any
// thread (one lock per set); the passes run on the main thread, each holding its set's lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class GpuResourceImpl;

class ResourceUpdateDispatcher {
public:
    bool Initialize(bool parallel);
    // Each object once; removal moves the last object into the hole.
    void AddToFrameSet(GpuResourceImpl* object);
    void RemoveFromFrameSet(GpuResourceImpl* object);
    // Once per flush however often it is added.
    void AddToFlushSet(GpuResourceImpl* object);
    // An object on its way out leaves a flush it will not live to see.
    void RemoveFromFlushSet(GpuResourceImpl* object);
    // At the device's end-of-frame step: OnFrameBegin of the per-frame set.
    void RunFrameBegin();
    // At the device's mid-frame step and once at shutdown: Flush of the flush set, then empty it.
    void RunFlush();

    // The chunk of objects one participant claims at a time when a pass is spread over workers.
    static uint32_t ChunkSize(uint32_t objects, uint32_t workers);

    bool IsParallel() const { return m_parallel; }
    uint64_t FrameBeginRuns() const { return m_frameBeginRuns; }
    uint64_t FlushRuns() const { return m_flushRuns; }
    uint32_t FrameSetSize() const;
    uint32_t FlushSetSize() const;
    // The object at `index` of the per-frame set (null past the end).
    GpuResourceImpl* FrameSetAt(uint32_t index) const;

private:
    bool m_parallel = false;
    uint64_t m_frameBeginRuns = 0;
    uint64_t m_flushRuns = 0;
    mutable std::recursive_mutex m_frameLock;
    mutable std::mutex m_flushLock;
    std::vector<GpuResourceImpl*> m_frameSet;
    std::map<GpuResourceImpl*, uint32_t> m_frameIndex;
    std::vector<GpuResourceImpl*> m_flushList;
    std::set<GpuResourceImpl*> m_flushSet;
};
