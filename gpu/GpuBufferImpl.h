#pragma once
// GpuBufferImpl: the native side of a buffer handle: a copy of its description, its GPU buffer on
// the native device and the per-memory-kind behaviour of mapping and flushing. `Default` buffers
// are written through upload memory that the mid-frame flush copies in; `Shadowed` ones keep a
// CPU copy of the whole buffer (or, with NoShadow, write through upload memory); `Transient` ones
// live in the writing thread's per-frame upload memory only; `PerFrame` ones have one GPU copy per
// frame parity, refreshed every frame by the upload manager from the half of a persistently
// mapped staging buffer that write mappings hand out. A `Default` buffer with `ReadBack`
// keeps two read-back copies (one per frame parity); between a frame's begin and its flush a read
// mapping shows the buffer as it was two frames earlier. The handle owns it; the lock word is
// the mapping lock (MappingLock.h); flushes run on the main thread's mid-frame step.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResourceImpl.h"

#include <atomic>
#include <cstdint>

namespace host::gpu {
class Allocation;
class Device;
class Resource;
}
struct StagingRecord;

class GpuBufferImpl : public GpuResourceImpl {
public:
    // What command recording binds for the buffer (set by write mappings).
    enum BindingMode : uint8_t { kBindNone = 0, kBindUploadMemory = 1, kBindResource = 2 };

    GpuBufferImpl(GpuResource* owner, const GpuBufferDesc& desc) : GpuResourceImpl(owner), m_desc(desc) {}

    // Creates the GPU buffer (none for a transient constant buffer) and the CPU copy of a
    // shadowed one, and charges the size to the owner; false on failure.
    bool Create(host::gpu::Device* device);
    void ReleaseContents() override;
    void OnFrameBegin() override;
    void Flush() override;
    void ScheduleFrameWork() override;
    void UnscheduleFrameWork() override;
    void PrepareDeferredDestroy() override;

    // The kind-specific halves of a mapping (the lock is taken by the caller); null when refused.
    void* MapDefault(uint32_t mode);
    // Writes only: this frame parity's half of the staging buffer.
    void* MapPerFrame(uint32_t mode);
    void* MapTransient(uint32_t mode, uint64_t bytes);
    void* MapShadowed(uint32_t mode);
    // An unmap that leaves data for the GPU: marks the buffer and schedules its flush.
    void MarkDirty();

    const GpuBufferDesc& Desc() const { return m_desc; }
    GpuMemoryKind Kind() const { return static_cast<GpuMemoryKind>(m_desc.memoryKind); }
    host::gpu::Resource* NativeResource() const { return m_resource; }
    // The GPU copy frames of `parity` use (the same one for both unless the kind is `PerFrame`).
    host::gpu::Resource* NativeResource(uint32_t parity) const
    {
        return (parity & 1) != 0 && m_perFrameCopy != nullptr ? m_perFrameCopy : m_resource;
    }
    const StagingRecord* Staging() const { return m_staging; }
    host::gpu::Resource* ReadBackResource(uint32_t parity) const { return m_readBack[parity & 1]; }
    uint32_t GpuSize() const { return m_gpuSize; }
    std::atomic<int32_t>& LockWord() { return m_lock; }
    bool IsDirty() const { return m_dirty != 0; }
    const void* BoundTarget() const { return m_boundTarget; }
    uint32_t BoundSize() const { return m_boundSize; }
    BindingMode Binding() const { return m_binding; }
    const uint8_t* Shadow() const { return m_shadow; }

private:
    void* MapThroughUploadMemory();
    void BindResource(host::gpu::Resource* resource);

    GpuBufferDesc m_desc;
    uint32_t m_gpuSize = 0;
    host::gpu::Resource* m_resource = nullptr;
    host::gpu::Resource* m_perFrameCopy = nullptr;  // parity 1 of a `PerFrame` buffer
    // The memory allocator's allocations of the two resources above and of the read-back copies.
    host::gpu::Allocation* m_allocations[2] = {nullptr, nullptr};
    host::gpu::Allocation* m_readBackAllocations[2] = {nullptr, nullptr};
    StagingRecord* m_staging = nullptr;
    std::atomic<int32_t> m_lock{1};
    uint8_t m_dirty = 0;
    void* m_cpuData = nullptr;
    uint64_t m_uploadId = ~uint64_t{0};
    uint8_t* m_shadow = nullptr;
    const void* m_boundTarget = nullptr;
    uint32_t m_boundSize = 0;
    BindingMode m_binding = kBindNone;
    host::gpu::Resource* m_readBack[2] = {nullptr, nullptr};
    // The mapped read-back copy of this parity, from the frame's begin to its flush.
    void* m_readMapping = nullptr;
    host::gpu::Resource* m_readMapped = nullptr;
    uint8_t m_readBackDue = 0;
};
