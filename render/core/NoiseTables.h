#pragma once
// NoiseTables: the random-number resources shaders share: three constant buffers of noise
// tables, a white-noise texture, a 4 x 4 dither texture, a buffer of Poisson-disc offsets and two
// value-noise textures with full mip chains. The Poisson buffer is made by Initialize; the rest by
// a background job, and the renderer is not ready until that job is done. Also keeps the frame
// index 0 to 15 the update advances. Owned by the Renderer; Initialize, Release and the frame index
// on the main thread, Generate on a GPU-pool worker (the main thread reads only done and failed).
#include <atomic>
#include <cstdint>

#include "platform/jobs/CallableJobs.h"

class GpuResource;
class GpuView;

class NoiseTables {
public:
    enum Slot : uint32_t {
        kTable0,
        kTable1,
        kTable2,
        kWhiteNoise,
        kBlueNoise,
        kPoissonKernels,
        kValueNoise2D,
        kValueNoise3D,
        kSlotCount
    };
    static const char* const kSlotNames[kSlotCount];

    NoiseTables() = default;
    ~NoiseTables();
    NoiseTables(const NoiseTables&) = delete;
    NoiseTables& operator=(const NoiseTables&) = delete;

    // Looks up the slot ids, makes the Poisson buffer and its view and pushes the generation job
    // to worker 1 of `background` (run here without a pool). False when the buffer cannot be made.
    bool Initialize(JobWorkerPool* background);
    // The job's body: every other resource; false (and failed set) when one cannot be made. Done
    // is set at the end either way.
    bool Generate();
    // Waits for the job and releases every GPU object.
    void Release();

    bool IsDone() const { return m_done.load(std::memory_order_acquire) != 0; }
    bool HasFailed() const { return m_failed.load(std::memory_order_acquire) != 0; }
    // Frame index: to 1 after a reset request, else (index + 1) mod 16.
    void AdvanceFrameIndex();
    void RequestReset() { m_resetRequest = 1; }
    uint8_t GetFrameIndex() const { return m_frameIndex; }

    GpuResource* GetConstantBuffer(uint32_t index) const { return index < 3 ? m_constantBuffers[index] : nullptr; }
    // The five views: white, blue, Poisson, value 2-D, value 3-D.
    GpuView* GetView(uint32_t index) const { return index < 5 ? m_views[index] : nullptr; }
    uint16_t GetSlotId(Slot slot) const { return m_slotIds[slot]; }
    EventJob& Job() { return m_job; }

private:
    bool GenerateTextures();
    bool CreateConstantBuffers();
    void ReleaseGenerated();

    GpuResource* m_constantBuffers[3] = {};
    GpuView* m_views[5] = {};
    EventJob m_job;
    uint16_t m_slotIds[kSlotCount] = {};
    std::atomic<uint8_t> m_done{0};
    std::atomic<uint8_t> m_failed{0};
    uint8_t m_resetRequest = 0;
    uint8_t m_frameIndex = 0;
};
