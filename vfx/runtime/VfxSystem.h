#pragma once
// VfxSystem: the renderer-side owner of what visual effects need at draw time. So far its
// skeleton: it is created from its description with one task per worker slot, answers its task
// entry (UpdateRuntimes) with 0 while it holds no runtime effects (44 when a bucket with work was
// held back), starts its frame by emptying the scratch count, and keeps the six runtime buckets
// of the description; the effect resources, runtime effects and their drawing come with the
// effect runtime. Created and destroyed by the renderer; the entries run on the dispatcher's jobs.
#include <atomic>
#include <cstdint>

#include "vfx/runtime/GpuParticlePool.h"

struct RuntimeBucketDesc {
    uint32_t capacity = 0;
    uint32_t renderClass = 0;
};

struct VfxSystemDesc {
    void* (*allocate)(uint64_t size, uint64_t alignment) = nullptr;
    void (*free)(void* block) = nullptr;
    const RuntimeBucketDesc* buckets = nullptr;
    uint32_t bucketCount = 0;
    uint32_t resourceCapacity = 1024;
    uint32_t workerSlots = 1;
    uint32_t frameEntryCapacity = 4;
    uint32_t scratchBytes = 51200;
    uint32_t minimumGeometryBuffers = 0;
    uint32_t initialBufferSlots = 0;
};

class VfxSystem final : public GpuParticlePool {
public:
    static constexpr uint32_t kMaxBuckets = 7;
    static constexpr int32_t kCreated = 0;
    static constexpr int32_t kOutOfMemory = 1;

    // 0 and the system, or 1 when it cannot be allocated (out stays null).
    static int32_t Create(VfxSystem** out, const VfxSystemDesc& desc);
    static void Destroy(VfxSystem** system);

    // 0 all allowed work done, 43 budget used up, 44 work held back by the class mask.
    int32_t UpdateRuntimes(uint32_t workerSlot, int32_t budget, uint32_t heldBackMask, const float* distanceLimit,
                           TaskRange* keyRange);
    void BeginFrame();

    uint32_t TaskCount() const override { return m_workerSlots; }
    int32_t RunTask(uint32_t index, int32_t direction, uint32_t phase, const float* shared, TaskRange* range) override
    {
        return UpdateRuntimes(index, direction, phase, shared, range);
    }
    void FrameStart() override { BeginFrame(); }
    void RecordTask(uint32_t, uint32_t) override {}
    void FinishFrame() override {}

    uint32_t GetBucketCount() const { return m_bucketCount; }
    uint32_t GetLiveRuntimes(uint32_t bucket) const { return bucket < m_bucketCount ? m_buckets[bucket].live : 0; }
    uint32_t GetScratchFill() const { return m_scratchFill.load(std::memory_order_relaxed); }
    uint32_t GetFrameStarts() const { return m_frameStarts.load(std::memory_order_relaxed); }
    uint16_t GetWorkerRandomState(uint32_t slot) const;

private:
    struct Bucket {
        uint32_t renderClass = 0;
        uint32_t capacity = 0;
        uint32_t live = 0;
    };
    explicit VfxSystem(const VfxSystemDesc& desc);
    ~VfxSystem() override;

    VfxSystemDesc m_desc;
    Bucket m_buckets[kMaxBuckets];
    uint32_t m_bucketCount = 0;
    uint32_t m_workerSlots = 1;
    uint16_t* m_randomStates = nullptr;
    std::atomic<uint32_t> m_scratchFill{0};
    std::atomic<uint32_t> m_frameStarts{0};
};
