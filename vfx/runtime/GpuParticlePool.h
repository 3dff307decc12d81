#pragma once
// GpuParticlePool: what the renderer's task dispatcher runs of the visual-effects runtime. The
// pool divides its frame work into N tasks; the dispatcher runs each task's entry on a job,
// starts the pool's frame, has each task record its share, and asks the pool's work groups
// whether unclaimed work is left. Implemented by the VfxSystem (and by fakes in tests). The
// entries run on the dispatcher's jobs; the rest on the renderer's frame thread.
#include <atomic>
#include <cstdint>

// A task's range record: the smallest and largest 64-bit key it saw (empty: all ones and 0).
struct TaskRange {
    uint64_t minimum = ~uint64_t{0};
    uint64_t maximum = 0;
};

// One work group of the pool: its kind bits, flags word, claim counter and work count.
struct ParticleWorkGroup {
    uint32_t kindBits = 0;
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> claimed{0};
    uint32_t workCount = 0;
};

class GpuParticlePool {
public:
    // Answers of a task entry.
    static constexpr int32_t kTaskDone = 0;
    static constexpr int32_t kTaskWaitForWork = 44;

    virtual ~GpuParticlePool() = default;

    virtual uint32_t TaskCount() const = 0;
    // Task `index`'s share of the frame: 0 done, 44 run again once new work is posted, anything
    // else run again soon. `direction` is +1 or -1, `phase` the frame's phase.
    virtual int32_t RunTask(uint32_t index, int32_t direction, uint32_t phase, const float* shared, TaskRange* range) = 0;
    // The frame start the dispatcher's start job runs.
    virtual void FrameStart() = 0;
    // Records task `index`'s share of the groups on the calling thread's command list.
    virtual void RecordTask(uint32_t index, uint32_t count) = 0;
    virtual void FinishFrame() = 0;

    virtual uint32_t GroupCount() const { return 0; }
    virtual ParticleWorkGroup* Group(uint32_t index) { (void)index; return nullptr; }

    // The per-frame buffer mapped in the recording phase and unmapped at the frame's end.
    virtual void* MapFrameBuffer() { return nullptr; }
    virtual void UnmapFrameBuffer() {}
    // Clears the counters, the per-entry records and the entry count of the frame.
    virtual void ResetFrameCounters() {}
    // Writes the first texel of the one-texel marker texture.
    virtual void WriteMarkerTexel(uint32_t color) { m_markerTexel = color; }
    uint32_t GetMarkerTexel() const { return m_markerTexel; }
    // The value copied in the first visibility sweep from the main view's world record.
    virtual void SetWorldValue(float value) { (void)value; }

private:
    uint32_t m_markerTexel = 0;
};
