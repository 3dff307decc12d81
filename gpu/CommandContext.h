#pragma once
// CommandContext: what a render worker's packet translation drives. One operation per packet
// kind (called with the packet), the state operations the translation calls only when its cache
// says a value changed, the per-draw binding and targets-changed hooks, and the begin and end of
// the worker's command list. NativeCommandContext implements it over the device's command lists;
// tests implement it to see which operations the translation calls. Used by one worker at a time.
#include <cstdint>

struct ClearRenderTargetPacket;
struct ClearDepthStencilPacket;
struct ClearUavFloatPacket;
struct ClearUavUintPacket;
struct DrawPacket;
struct DrawIndexedPacket;
struct DrawInstancedPacket;
struct DrawIndexedInstancedPacket;
struct DrawIndirectPacket;
struct DispatchPacket;
struct DispatchIndirectPacket;
struct QueryPacket;
struct PredicationPacket;
struct ResourceScopePacket;
struct RegionTransferPacket;
struct RegionTransferExplicitPacket;
struct CopyResourcePacket;
struct CopyTextureRegionPacket;
struct ReadbackBufferPacket;
struct ReadbackTexturePacket;
struct ReadbackWindowPacket;
struct CopyBufferRegionPacket;
struct CopyBufferRegionsPacket;
struct UpscalePacket;
struct UpscaleExternalPacket;
struct DrawStateBlock;
struct PacketEntry;
class GpuBufferPair;
class ReadbackRecord;
namespace host {
class Event;
}

// What a worker's list is begun with: the frame's merged list, where the finished frame's data
// lies in the upload ring, its overflow blocks, whether its command memory overflowed, the GPU
// buffers the ring and the overflow blocks are copied into (none without a native device), the
// frame parity (which copy of a per-frame resource and which descriptor of a view) and, when the
// workers translate at once, every worker's event, which the end of each list waits for (none:
// the device hands the lists over itself once every worker has translated).
struct TranslationFrame {
    const PacketEntry* entries = nullptr;
    uint32_t count = 0;
    uint32_t uploadStart = 0;
    uint32_t uploadEnd = 0;
    uint8_t* const* overflowBlocks = nullptr;
    uint32_t overflowBlockCount = 0;
    bool commandOverflow = false;
    uint32_t samplerSetting = 0;
    GpuBufferPair* ringBuffers = nullptr;
    GpuBufferPair* overflowBuffers = nullptr;
    uint32_t parity = 0;
    host::Event* const* workerEvents = nullptr;
    uint32_t workerCount = 0;
};

// What a type-15 packet hands its function: the worker context's barrier-batch holder, the
// worker index, the interface kind (2: the native device) and the native command list.
struct CallbackRecord {
    void* barrierBatchHolder = nullptr;
    uint32_t worker = 0;
    uint32_t interfaceKind = 0;
    void* nativeList = nullptr;
};

class CommandContext {
public:
    virtual ~CommandContext() = default;

    // Packets.
    virtual void ClearRenderTarget(const ClearRenderTargetPacket& packet) = 0;
    virtual void ClearDepthStencil(const ClearDepthStencilPacket& packet) = 0;
    virtual void ClearUnorderedAccessFloat(const ClearUavFloatPacket& packet) = 0;
    virtual void ClearUnorderedAccessUint(const ClearUavUintPacket& packet) = 0;
    virtual void Draw(const DrawPacket& packet) = 0;
    virtual void DrawIndexed(const DrawIndexedPacket& packet) = 0;
    virtual void DrawInstanced(const DrawInstancedPacket& packet) = 0;
    virtual void DrawIndirect(const DrawIndirectPacket& packet) = 0;
    virtual void DrawIndexedInstanced(const DrawIndexedInstancedPacket& packet) = 0;
    virtual void DrawIndexedIndirect(const DrawIndirectPacket& packet) = 0;
    virtual void Dispatch(const DispatchPacket& packet) = 0;
    virtual void DispatchIndirect(const DispatchIndirectPacket& packet) = 0;
    virtual void QueryCommand(const QueryPacket&) {}
    virtual void PredicationCommand(const PredicationPacket&) {}
    virtual void UavBarrierSuppression(const ResourceScopePacket&) {}
    virtual void CopyTexture(const RegionTransferPacket&) {}
    virtual void CopyTextureScaled(const RegionTransferExplicitPacket&) {}
    virtual void CopyResource(const CopyResourcePacket&) {}
    virtual void CopyTextureRegion(const CopyTextureRegionPacket&) {}
    // Read-backs: record the copy of the packet's resource into a new CPU-readable buffer that
    // `record` takes; false when nothing could be recorded.
    virtual bool ReadbackBuffer(const ReadbackBufferPacket&, ReadbackRecord&) { return false; }
    virtual bool ReadbackTexture(const ReadbackTexturePacket&, ReadbackRecord&) { return false; }
    virtual bool ReadbackImage(const ReadbackWindowPacket&, ReadbackRecord&) { return false; }
    virtual void CopyBufferRegion(const CopyBufferRegionPacket&) {}
    virtual void CopyBufferRegions(const CopyBufferRegionsPacket&) {}
    virtual void Upscale(const UpscalePacket&) {}
    virtual void UpscaleExternal(const UpscaleExternalPacket&) {}
    // Copies a window's scene target into its back buffer (null: the main window).
    virtual void CopyToBackBuffer(const void* window) { (void)window; }

    // State.
    virtual void ResetState() = 0;
    virtual void SetRenderTargets(const void* set) = 0;
    virtual void SetRenderTargetsAndUavs(const void* set, const uint8_t* uavData) = 0;
    virtual void ClearTargetFormats(const void* set) = 0;
    virtual void SetUnorderedAccessTargets(const void* set, const uint8_t* uavData) = 0;
    virtual void SetBlendStates(const uint32_t* words, uint32_t count, uint32_t control, const float* factor) = 0;
    virtual void SetBlendState(uint32_t word, const float* factor) = 0;
    virtual void SetDepthStencilState(uint64_t word) = 0;
    virtual void SetRasterizerState(uint64_t word) = 0;
    virtual void SetScissorRect(const int32_t rect[4]) = 0;
    virtual void SetIndexBuffer(const void* buffer) = 0;
    virtual void SetPrimitiveTopology(uint32_t kind) = 0;
    virtual void SetShadingRate(uint32_t word, uint64_t image) = 0;
    virtual void SetShaderStageMask(uint32_t mask) = 0;
    virtual void SetGraphicsShaders(const DrawStateBlock& state, uint32_t firstIndex, uint32_t indexCount) = 0;
    virtual void SetComputeShader(const uint8_t* stageBinding) = 0;
    virtual void PerDrawBinding(const uint8_t* stageBlock) { (void)stageBlock; }
    virtual void TargetsChanged(const void* set, uint32_t a, uint32_t b)
    {
        (void)set;
        (void)a;
        (void)b;
    }

    // What the translation reads of a render-target set: its kind (1 colours, 2 with UAVs,
    // 3 UAVs only), its UAV count and its depth view's format code (0 none).
    virtual uint32_t TargetSetKind(const void* set) const = 0;
    virtual uint32_t TargetSetUavCount(const void* set) const = 0;
    virtual uint32_t TargetSetDepthFormat(const void* set) const = 0;

    // The worker's list: false when it cannot be begun (nothing is translated then).
    virtual bool BeginCommandList(const TranslationFrame& frame) = 0;
    virtual int32_t EndCommandList() = 0;
    // A list that could not be begun: only the end's wait for every other worker is done, so
    // that no worker waits for this one forever.
    virtual void AbandonCommandList() {}
    virtual CallbackRecord GetNativeInfo() = 0;
};
