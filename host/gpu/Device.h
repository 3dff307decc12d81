#pragma once
// Device: the software GPU device. Creates every device object (each create call can be made to
// fail through Faults()), owns the validator and the queue scheduler, and answers the layout and
// descriptor questions of the layer above. Create calls take an out pointer that receives the
// object with one reference. Thread-safe like the platform device: creates and descriptor writes
// from any thread.
#include "host/gpu/AdapterProfile.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/FaultInjection.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ResourceTiling.h"
#include "host/gpu/Validator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host::gpu {

class CommandAllocator;
class CommandList;
class CommandQueue;
class CommandSignature;
class DescriptorHeap;
class Fence;
class Heap;
class PipelineLibrary;
class PipelineState;
class QueryHeap;
class RootSignature;
struct ComputePipelineDesc;
struct GraphicsPipelineDesc;
class Resource;
class Scheduler;
struct ViewDesc;
struct SamplerDesc;

class Device {
public:
    // Null when the creation fails (FaultsOfNextDevice can make it fail).
    static Device* Create(const AdapterProfile& profile = AdapterProfile());

    uint32_t AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release();

    HResult CreateCommittedResource(HeapType heapType, const ResourceDesc& desc, uint32_t initialState,
                                    const ClearValue* clearValue, Resource** resource);
    HResult CreateHeap(const HeapDesc& desc, Heap** heap);
    HResult CreatePlacedResource(Heap* heap, uint64_t heapOffset, const ResourceDesc& desc, uint32_t initialState,
                                 const ClearValue* clearValue, Resource** resource);
    // A texture whose memory is tiles mapped from heaps (ResourceTiling.h); every tile starts
    // unmapped. Only the 64 KiB undefined-swizzle layout of a tileable format is accepted.
    HResult CreateReservedResource(const ResourceDesc& desc, uint32_t initialState, const ClearValue* clearValue,
                                   Resource** resource);
    // The tiling of a reserved resource: the tile count, the packed mips, the standard tile shape
    // and the tilings of `*subresourceTilingCount` subresources from `firstSubresource` (the
    // count is cut to those that exist). Nothing is answered for other resources.
    void GetResourceTiling(Resource* resource, uint32_t* totalTiles, PackedMipInfo* packedMips, TileShape* shape,
                           uint32_t* subresourceTilingCount, uint32_t firstSubresource,
                           SubresourceTiling* subresourceTilings) const;
    HResult CreateCommandQueue(const CommandQueueDesc& desc, CommandQueue** queue);
    HResult CreateCommandAllocator(CommandListType type, CommandAllocator** allocator);
    HResult CreateCommandList(uint32_t nodeMask, CommandListType type, CommandAllocator* allocator,
                              void* initialState, CommandList** list);
    HResult CreateFence(uint64_t initialValue, uint32_t flags, Fence** fence);
    HResult CreateDescriptorHeap(const DescriptorHeapDesc& desc, DescriptorHeap** heap);
    HResult CreateQueryHeap(const QueryHeapDesc& desc, QueryHeap** heap);
    // The root signature must be null: signatures here change no root arguments.
    HResult CreateCommandSignature(const CommandSignatureDesc& desc, RootSignature* rootSignature,
                                   CommandSignature** signature);

    // Root signatures and pipelines (Device_pipelines.cpp). A blob or description that fails its
    // checks is reported to the validator and answered with kInvalidArg.
    HResult CreateRootSignature(uint32_t nodeMask, const void* blob, size_t size, RootSignature** rootSignature);
    HResult CreateGraphicsPipelineState(const GraphicsPipelineDesc& desc, PipelineState** pipeline);
    HResult CreateComputePipelineState(const ComputePipelineDesc& desc, PipelineState** pipeline);
    // An empty library (no data), or one filled from serialised bytes (kInvalidArg for bad bytes).
    HResult CreatePipelineLibrary(const void* data, size_t size, PipelineLibrary** library);
    // Pipelines compiled so far; a library load does not compile.
    uint32_t PipelineCompileCount() const { return m_pipelineCompiles.load(std::memory_order_relaxed); }
    // The creation behind both the create calls and the library's loads; `compile` counts one.
    HResult MakeGraphicsPipelineState(const GraphicsPipelineDesc& desc, bool compile, PipelineState** pipeline);
    HResult MakeComputePipelineState(const ComputePipelineDesc& desc, bool compile, PipelineState** pipeline);

    uint32_t GetDescriptorHandleIncrementSize(DescriptorHeapType type) const;
    void CreateShaderResourceView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination);
    void CreateUnorderedAccessView(Resource* resource, Resource* counter, const ViewDesc* desc,
                                   CpuDescriptorHandle destination);
    void CreateRenderTargetView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination);
    void CreateDepthStencilView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination);
    void CreateConstantBufferView(uint64_t gpuAddress, uint32_t size, CpuDescriptorHandle destination);
    void CreateSampler(const SamplerDesc& desc, CpuDescriptorHandle destination);
    void CopyDescriptorsSimple(uint32_t count, CpuDescriptorHandle destination, CpuDescriptorHandle source,
                               DescriptorHeapType type);

    // Placed footprints of subresources [first, first + count) for copies between a buffer and a
    // texture (256-byte row pitch, 512-byte placement); any out pointer may be null.
    void GetCopyableFootprints(const ResourceDesc& desc, uint32_t first, uint32_t count, uint64_t baseOffset,
                               PlacedSubresourceFootprint* layouts, uint32_t* numRows, uint64_t* rowSizes,
                               uint64_t* totalBytes) const;
    // Size and alignment placed memory needs for the description (64 KiB aligned).
    uint64_t GetResourceAllocationSize(const ResourceDesc& desc) const;

    const AdapterProfile& Profile() const { return m_profile; }
    AdapterProfile& EditProfile() { return m_profile; }
    Validator& GetValidator() { return m_validator; }
    // What the queues' draws and dispatches did (DrawTrace.h).
    DrawTrace& Trace() { return m_trace; }
    FaultInjection& Faults() { return m_faults; }
    Scheduler& GetScheduler() { return *m_scheduler; }
    // Device objects alive now (resources, queues, lists, fences, heaps ...).
    uint32_t LiveObjectCount() const { return m_liveObjects.load(std::memory_order_relaxed); }
    // The GPU clock that timestamp queries read, in Profile().timestampFrequency ticks.
    uint64_t ReadTimestamp();
    // Why the device was removed: 0 while it works. RemoveDevice is the test seam that removes it
    // with a reason (a hung device, a driver update ...).
    HResult GetDeviceRemovedReason() const { return m_removedReason.load(std::memory_order_acquire); }
    void RemoveDevice(HResult reason) { m_removedReason.store(reason, std::memory_order_release); }

    // Bookkeeping of DeviceObject.
    void OnObjectCreated() { m_liveObjects.fetch_add(1, std::memory_order_relaxed); }
    void OnObjectDestroyed() { m_liveObjects.fetch_sub(1, std::memory_order_relaxed); }

private:
    explicit Device(const AdapterProfile& profile);
    ~Device();
    HResult ValidateResourceDesc(const ResourceDesc& desc) const;

    std::atomic<uint32_t> m_references{1};
    std::atomic<uint32_t> m_liveObjects{0};
    std::atomic<uint64_t> m_timestamp{0};
    std::atomic<uint32_t> m_pipelineCompiles{0};
    std::atomic<HResult> m_removedReason{kOk};
    AdapterProfile m_profile;
    Validator m_validator;
    DrawTrace m_trace;
    FaultInjection m_faults;
    std::unique_ptr<Scheduler> m_scheduler;
};

}  // namespace host::gpu
