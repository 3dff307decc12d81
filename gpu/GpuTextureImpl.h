#pragma once
// GpuTextureImpl: the native side of a 2D texture handle: a copy of its description, its texture
// on the native device and the mapping state of each subresource (lock word, dirty flag, the CPU
// data of a write mapping and its upload handle). `Default` textures are written through upload
// memory in packed rows; the mid-frame flush re-spaces them in place to the 256-byte upload pitch
// and records the copy. A `ReadBack` texture keeps two read-back buffers (one per frame parity)
// holding the mips of array slice 0 and a CPU copy that read mappings are served from; what it
// shows is the texture as it was two frames earlier. Other memory kinds do not map yet. The handle owns it; mappings come from
// any thread (one writer per subresource), flushes from the main thread.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResourceImpl.h"
#include "host/gpu/GpuTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace host::gpu {
class Device;
class Resource;
}

// Where a mapped subresource lies: null address and zero pitches when the map was refused.
struct GpuMappedLayout {
    void* address = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

class GpuTextureImpl : public GpuResourceImpl {
public:
    struct SubresourceState {
        std::atomic<int32_t> lock{1};
        uint8_t dirty = 0;
        uint8_t* data = nullptr;
        uint64_t uploadId = ~uint64_t{0};
    };

    GpuTextureImpl(GpuResource* owner, const GpuTexture2DDesc& desc) : GpuResourceImpl(owner), m_desc(desc) {}

    // Creates the texture and charges its size to the owner; false for a refused description or
    // a failed native creation.
    bool Create(host::gpu::Device* device);
    void ReleaseContents() override;
    void OnFrameBegin() override;
    void Flush() override;
    void ScheduleFrameWork() override;
    void UnscheduleFrameWork() override;

    uint32_t SubresourceCount() const { return uint32_t{m_desc.mipCount} * m_desc.arraySize; }
    SubresourceState* Subresource(uint32_t index) const
    {
        return index < SubresourceCount() && m_states != nullptr ? &m_states[index] : nullptr;
    }
    // The kind-specific half of a mapping of a `Default` texture (lock held by the caller): a
    // write gets packed rows in upload memory sized for the upload footprint; a read of a
    // `ReadBack` texture gets the CPU copy refreshed from this parity's read-back buffer.
    void* MapDefault(uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    void MarkDirty(uint32_t index);
    std::atomic<uint32_t>& PendingWrites() { return m_pendingWrites; }
    // {address, packed row pitch, packed slice pitch} of a mip; zeros without an address.
    void FillMappedLayout(uint32_t mip, void* address, GpuMappedLayout* layout) const;

    const GpuTexture2DDesc& Desc() const { return m_desc; }
    host::gpu::Resource* NativeResource() const { return m_resource; }
    host::gpu::Resource* ReadBackResource(uint32_t parity) const { return m_readBack[parity & 1]; }

private:
    bool HasReadBack() const;
    void* MapReadBack(uint32_t index, GpuMappedLayout* layout);

    GpuTexture2DDesc m_desc;
    host::gpu::Resource* m_resource = nullptr;
    std::unique_ptr<SubresourceState[]> m_states;
    std::atomic<uint32_t> m_pendingWrites{0};
    host::gpu::Resource* m_readBack[2] = {nullptr, nullptr};
    // Where each mip of array slice 0 lies in a read-back buffer.
    std::vector<host::gpu::PlacedSubresourceFootprint> m_readBackFootprints;
    // Read mappings are served between a frame's begin and its flush: set entries are readable.
    std::unique_ptr<GpuMappedLayout[]> m_readEntries;
    uint8_t* m_cpuCopy = nullptr;
    // Set by the frame begin: that frame's flush records the read-back (once, so that frames
    // submitted together never read the texture back twice).
    uint8_t m_readBackDue = 0;
};

// Subresource mapping of a texture handle; nothing waits.
struct GpuTexture {
    // mode 1 read, 2 write; null (and a zeroed layout) when refused.
    static void* MapSubresource(GpuResource* texture, uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    // Ends a mapping; nothing when the subresource is not mapped.
    static void UnmapSubresource(GpuResource* texture, uint32_t index);
};
