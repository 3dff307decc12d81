#pragma once
// GpuTextureImpl: the native side of a texture handle (1D, 2D, 3D or cube, any array size): its
// description, its texture on the native device and the mapping state of each subresource (lock
// word, dirty flag, the CPU data of a write mapping and its upload handle). By memory kind:
// - `Default`: writes go to upload memory in packed rows; the mid-frame flush re-spaces them in
//   place to the 256-byte upload pitch and records the copy. With `ReadBack` the texture keeps
//   two read-back buffers (one per frame parity) holding the mips of array slice 0 and a CPU copy
//   that read mappings are served from: the texture as it was two frames earlier.
// - `PerFrame`: two GPU textures (one per frame parity) refreshed every frame by the upload
//   manager's staging pass; an unmapped write lands in this parity's half of the staging buffer.
// - `Transient`: writes get the writing thread's per-frame upload memory; nothing is copied.
// - `Shadowed`: a CPU copy of every subresource (or, with NoShadow, CPU memory per write) that
//   the flush uploads when written.
// - `External`: a texture made elsewhere and wrapped (the window's scene target); never mapped.
// Where the device cannot use 96-bit RGB formats, such textures are made with four channels and
// every upload widens the texels (w = 1.0f for float formats, 0 otherwise).
// The handle owns it; mappings come from any thread (one writer per subresource), frame hooks
// and flushes from the main thread.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResourceImpl.h"
#include "host/gpu/GpuTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace host::gpu {
class Allocation;
class Device;
class Resource;
}
struct StagingRecord;
struct StorageReadRequest;
struct StreamedTextureRecord;
struct GpuUploadFootprint;

// Where a mapped subresource lies: null address and zero pitches when the map was refused.
struct GpuMappedLayout {
    void* address = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

class GpuTextureImpl : public GpuResourceImpl {
public:
    enum Dimension : uint32_t { kNone = 0, k1D = 1, k2D = 2, k3D = 3, kCube = 4 };

    struct SubresourceState {
        std::atomic<int32_t> lock{1};
        uint8_t dirty = 0;
        uint8_t* data = nullptr;
        uint64_t uploadId = ~uint64_t{0};
        // The data came from the CPU heap (not upload memory or the CPU copy): freed by us.
        uint8_t ownsData = 0;
    };

    GpuTextureImpl(GpuResource* owner, const GpuTexture1DDesc& desc);
    GpuTextureImpl(GpuResource* owner, const GpuTexture2DDesc& desc);
    GpuTextureImpl(GpuResource* owner, const GpuTexture3DDesc& desc);
    GpuTextureImpl(GpuResource* owner, const GpuTextureCubeDesc& desc);

    // Creates the texture(s), read-back buffers, CPU copy and staging record its kind needs and
    // charges the size to the owner; false for a refused description or any failed step.
    bool Create(host::gpu::Device* device);
    // Takes `resource` (a 2D texture made by the caller, with the caller's reference) as this
    // texture of kind `External`; `rewrap` after the caller re-made it (a resize): the stored
    // description follows it without validation. False when the description is refused.
    bool WrapExternalTexture(host::gpu::Resource* resource, bool rewrap);
    void ReleaseContents() override;
    void OnFrameBegin() override;
    void Flush() override;
    void ScheduleFrameWork() override;
    void UnscheduleFrameWork() override;
    void PrepareDeferredDestroy() override;

    uint32_t GetDimension() const { return m_dimension; }
    uint32_t Depth() const { return m_depth; }
    // Array slices (faces for cubes); 1 for 3D textures.
    uint32_t ArraySize() const { return m_desc.arraySize; }
    uint32_t SubresourceCount() const { return uint32_t{m_desc.mipCount} * m_desc.arraySize; }
    SubresourceState* Subresource(uint32_t index) const
    {
        return index < SubresourceCount() && m_states != nullptr ? &m_states[index] : nullptr;
    }
    // Packed layout: row pitch, slice pitch and size of a mip, the whole texture, and where a
    // subresource lies in it (mips of slice 0 first, then slice 1 ...).
    uint32_t RowPitch(uint32_t mip) const;
    uint32_t SlicePitch(uint32_t mip) const;
    uint32_t MipSize(uint32_t mip) const;
    uint64_t TotalSize() const;
    uint64_t SubresourceOffset(uint32_t index) const;
    // {address, packed row pitch, packed slice pitch} of a mip; zeros without an address.
    void FillMappedLayout(uint32_t mip, void* address, GpuMappedLayout* layout) const;

    // The kind-specific halves of a mapping (lock held by the caller); null when refused.
    void* MapDefault(uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    void* MapPerFrame(uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    void* MapTransient(uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    void* MapShadowed(uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    void UnmapPerFrame(uint32_t index, uint32_t mode);
    void UnmapShadowed(uint32_t index, uint32_t mode);
    void MarkDirty(uint32_t index);
    std::atomic<uint32_t>& PendingWrites() { return m_pendingWrites; }

    // The description in 2D form: height 1 for 1D textures, the edge for cubes (array size =
    // faces), array size 1 for 3D textures (their depth is Depth()).
    const GpuTexture2DDesc& Desc() const { return m_desc; }
    GpuMemoryKind Kind() const { return static_cast<GpuMemoryKind>(m_desc.memoryKind); }
    host::gpu::Resource* NativeResource() const { return m_resources[0]; }
    // The texture frames of `parity` use (the same one for both unless the kind is `PerFrame`).
    host::gpu::Resource* NativeResource(uint32_t parity) const { return m_resources[parity & 1]; }
    host::gpu::Resource* ReadBackResource(uint32_t parity) const { return m_readBack[parity & 1]; }
    const StagingRecord* Staging() const { return m_staging; }
    const uint8_t* CpuCopy() const { return m_cpuCopy; }
    // Whether uploads widen 96-bit texels (decided at creation from the device).
    bool WidensTexels() const { return m_widen != 0; }
    // The streaming record of a reserved texture whose top mip is streamed; null otherwise. The
    // record belongs to the tiled streaming manager.
    StreamedTextureRecord* StreamedRecord() const { return m_streamed; }
    void SetStreamedRecord(StreamedTextureRecord* record) { m_streamed = record; }
    // Reserved textures (GpuTextureImpl_streaming.cpp): gives up the tiles of mip 0 (textures
    // with more than one mip); the bytes given up, 0 when nothing was resident.
    uint64_t EvictTopMip();
    // Bytes of mip 0 not resident now (64 KiB per tile).
    uint64_t ReservedBytes() const { return m_reservedBytes; }

private:
    using SourceDesc = std::variant<GpuTexture1DDesc, GpuTexture2DDesc, GpuTexture3DDesc, GpuTextureCubeDesc>;
    bool HasReadBack() const;
    bool CreateReadBack();
    // The reserved path: a record of the streaming manager and the texture made through it with
    // its low mips resident and mip 0 on the zero tile.
    bool CreateReserved(host::gpu::ResourceDesc native, const host::gpu::ClearValue* clear, uint32_t copies);
    // The record goes back to the manager (freed by its next pass).
    void ReleaseStreamedRecord();
    // A new tracker for the current native texture (none for PerFrame and Shadowed kinds); false
    // when it cannot be made.
    bool MakeStateTracker();
    void* MapReadBack(uint32_t index, GpuMappedLayout* layout);
    GpuUploadFootprint Footprint(uint32_t mip) const;
    uint64_t FootprintBytes(uint32_t mip) const;
    // CPU memory for one subresource's write (PerFrame, and Shadowed without a CPU copy).
    uint8_t* TakeCpuData(SubresourceState& state, uint32_t mip);
    void DropData(SubresourceState& state);
    // Upload memory holding `source` (packed rows of subresource `index`) at the upload pitch;
    // kNoUpload when none.
    uint64_t UploadConverted(const uint8_t* source, uint32_t index);

    SourceDesc m_source;
    GpuTexture2DDesc m_desc;
    uint32_t m_dimension = kNone;
    uint32_t m_depth = 1;
    uint8_t m_widen = 0;
    host::gpu::Resource* m_resources[2] = {nullptr, nullptr};
    // The memory allocator's allocations of the textures (the second only for `PerFrame`) and of
    // the read-back buffers; a wrapped texture has none.
    host::gpu::Allocation* m_allocations[2] = {nullptr, nullptr};
    host::gpu::Allocation* m_readBackAllocations[2] = {nullptr, nullptr};
    std::unique_ptr<SubresourceState[]> m_states;
    std::atomic<uint32_t> m_pendingWrites{0};
    StagingRecord* m_staging = nullptr;
    StreamedTextureRecord* m_streamed = nullptr;
    uint64_t m_reservedBytes = 0;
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

// Subresource mapping and geometry of a texture handle; nothing waits. Handles that are not
// textures answer as a texture of no dimension (sizes 1, format 0, one subresource).
struct GpuTexture {
    // mode 1 read, 2 write; null (and a zeroed layout) when refused.
    static void* MapSubresource(GpuResource* texture, uint32_t index, uint32_t mode, GpuMappedLayout* layout);
    // Ends a mapping; nothing when the subresource is not mapped.
    static void UnmapSubresource(GpuResource* texture, uint32_t index);

    static uint32_t GetWidth(GpuResource* texture);
    static uint32_t GetHeight(GpuResource* texture);
    static uint32_t GetDepth(GpuResource* texture);
    static uint32_t GetMipCount(GpuResource* texture);
    static uint32_t GetArraySize(GpuResource* texture);
    static GpuFormat GetFormat(GpuResource* texture);
    static uint32_t GetSubresourceCount(GpuResource* texture);
    static uint32_t GetRowPitch(GpuResource* texture, uint32_t mip);
    static uint32_t GetSlicePitch(GpuResource* texture, uint32_t mip);
    static uint32_t GetMipSize(GpuResource* texture, uint32_t mip);
    static uint64_t GetTotalSize(GpuResource* texture);
    static uint64_t GetSubresourceOffset(GpuResource* texture, uint32_t index);
    static void FillMappedLayout(GpuResource* texture, uint32_t mip, void* address, GpuMappedLayout* layout);

    // Streamed top mips of reserved textures: the read of mip 0 from `path` as `request`
    // describes is queued; the bytes it brings in (0 for a texture without a streamed record or
    // with one mip), or -1 when the read cannot be queued.
    static int64_t RequestTopMipStream(GpuResource* texture, const char* path, const StorageReadRequest& request);
    // Whether the texture's top mip follows the GPU feedback (else it is always wanted).
    static void SetFeedbackControlled(GpuResource* texture, bool on);
};
