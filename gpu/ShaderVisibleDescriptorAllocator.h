#pragma once
// ShaderVisibleDescriptorAllocator: the descriptor heaps the GPU reads bindings from. The resource
// heaps (views) are handed to the render workers in chunks of 8192 descriptors; the first 16384
// descriptors of every resource heap are the bindless table's. Samplers live in one table per
// frame of unique sampler descriptors, addressed by index and described by packed sampler words
// (SamplerWord.h). Heaps are kept per frame slot (frame number modulo 4), so a heap is filled
// again four frames after it was last used. Owned by the GPU device, made with the native device.
// AcquireChunk, FindOrAddSamplerRun and BeginFrame take the allocator's lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/gpu/GpuTypes.h"
#include "host/sync/CriticalSection.h"

namespace host::gpu {
class DescriptorHeap;
class Device;
}  // namespace host::gpu

class DescriptorTableStaging;

// The heaps of one type, per frame slot.
class ShaderVisibleHeapSet {
public:
    static constexpr uint32_t kFrameSlots = 4;

    void Configure(host::gpu::Device* device, host::gpu::DescriptorHeapType type, uint32_t descriptorCount,
                   uint32_t firstFree);
    ~ShaderVisibleHeapSet();

    // Makes the next heap of the frame slot current, creating it when the slot has no more; on a
    // failed creation the set is left without a current heap and the native result is answered.
    host::gpu::HResult NextHeap();
    // Drops the current heap and starts frame slot `slot` from its first heap.
    void BeginSlot(uint32_t slot);
    void DropCurrent();

    host::gpu::DescriptorHeap* Current() const { return m_current; }
    host::gpu::CpuDescriptorHandle CpuStart() const { return m_cpuStart; }
    host::gpu::GpuDescriptorHandle GpuStart() const { return m_gpuStart; }
    uint32_t DescriptorCount() const { return m_descriptorCount; }
    uint32_t NextFree() const { return m_nextFree; }
    void SetNextFree(uint32_t next) { m_nextFree = next; }
    uint32_t Increment() const { return m_increment; }
    uint32_t HeapCount(uint32_t slot) const { return static_cast<uint32_t>(m_heaps[slot].size()); }
    // Copies `count` CPU descriptors from `from` to the start of every heap the current frame
    // slot has used so far.
    void CopyToUsedHeaps(host::gpu::CpuDescriptorHandle from, uint32_t count) const;

private:
    host::gpu::Device* m_device = nullptr;
    host::gpu::DescriptorHeap* m_current = nullptr;
    std::vector<host::gpu::DescriptorHeap*> m_heaps[kFrameSlots];
    host::gpu::CpuDescriptorHandle m_cpuStart;
    host::gpu::GpuDescriptorHandle m_gpuStart;
    host::gpu::DescriptorHeapType m_type = host::gpu::DescriptorHeapType::kCbvSrvUav;
    uint32_t m_descriptorCount = 0;
    uint32_t m_firstFree = 0;
    uint32_t m_nextFree = 0;
    uint32_t m_nextHeap = 0;
    uint32_t m_increment = 0;
    uint8_t m_frameSlot = 0;
};

class ShaderVisibleDescriptorAllocator {
public:
    static constexpr uint32_t kChunkDescriptors = 8192;
    static constexpr uint32_t kBindlessDescriptors = 16384;
    static constexpr uint32_t kSamplerHeapDescriptors = 2048;
    // At this many sampler words the table starts again empty at the next frame.
    static constexpr uint32_t kSamplerWordLimit = 1024;

    using ErrorReport = void (*)(void* context, int32_t hresult);

    ShaderVisibleDescriptorAllocator();
    ~ShaderVisibleDescriptorAllocator();

    // Sizes the resource heaps to the larger of `resourceDescriptorCount` and 16385, rounded up
    // to whole chunks, and makes one staging record per render worker. False when either count
    // is zero or there is no device. Heap creation failures go to `report`.
    bool Initialize(host::gpu::Device* device, uint32_t workerCount, uint32_t resourceDescriptorCount,
                    ErrorReport report = nullptr, void* reportContext = nullptr);
    // Once per frame: every heap set starts the frame's slot again, the default sampler word is
    // taken, and the sampler table is rebuilt in the new slot's heap (or emptied when it grew to
    // the limit).
    void BeginFrame(uint64_t frameNumber, uint32_t defaultSamplerWord);

    // A fresh chunk of 8192 resource descriptors: its handles and the heap it is in. Null (and
    // zero handles) when no resource heap could be created; the caller then has nowhere to
    // bind and must skip its work.
    host::gpu::DescriptorHeap* AcquireChunk(host::gpu::CpuDescriptorHandle* cpu, host::gpu::GpuDescriptorHandle* gpu);
    // The index of a run of `count` samplers equal to `words` in the frame's sampler table,
    // appended (and its samplers created) when missing; brings `staging`'s copy up to date.
    uint32_t FindOrAddSamplerRun(DescriptorTableStaging* staging, const uint32_t* words, uint32_t count);
    // The bindless table's descriptors, copied to the start of every resource heap this frame
    // used (after every worker took its chunks).
    void CopyBindlessTable(host::gpu::CpuDescriptorHandle table, uint32_t count);
    // Creates `count` sampler descriptors at consecutive handles from `cpu`.
    void CreateSamplers(host::gpu::CpuDescriptorHandle cpu, const uint32_t* words, uint32_t count);

    host::gpu::Device* NativeDevice() const { return m_device; }
    uint32_t WorkerCount() const { return static_cast<uint32_t>(m_staging.size()); }
    DescriptorTableStaging* Staging(uint32_t worker) const { return m_staging[worker].get(); }
    uint32_t ResourceDescriptorCount() const { return m_resources.DescriptorCount(); }
    uint64_t FrameNumber() const { return m_frameNumber; }
    uint32_t DefaultSamplerWord() const { return m_defaultSamplerWord; }
    const ShaderVisibleHeapSet& Resources() const { return m_resources; }
    const ShaderVisibleHeapSet& Samplers() const { return m_samplers; }
    const std::vector<uint32_t>& SamplerWords() const { return m_samplerWords; }
    host::gpu::CpuDescriptorHandle SamplerTableCpu() const { return m_samplerTableCpu; }
    host::gpu::GpuDescriptorHandle SamplerTableGpu() const { return m_samplerTableGpu; }

private:
    void Report(host::gpu::HResult result);

    host::gpu::Device* m_device = nullptr;
    host::CriticalSection m_lock;
    std::vector<std::unique_ptr<DescriptorTableStaging>> m_staging;
    ShaderVisibleHeapSet m_resources;
    ShaderVisibleHeapSet m_samplers;
    std::vector<uint32_t> m_samplerWords;
    host::gpu::CpuDescriptorHandle m_samplerTableCpu;
    host::gpu::GpuDescriptorHandle m_samplerTableGpu;
    uint32_t m_defaultSamplerWord = 0x020F83C0;
    uint64_t m_frameNumber = 0;
    ErrorReport m_report = nullptr;
    void* m_reportContext = nullptr;
};
