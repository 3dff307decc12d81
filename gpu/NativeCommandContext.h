#pragma once
// NativeCommandContext: one render worker's CommandContext over the native device. It keeps the
// state the packets set in a pipeline state block (fixed-function words, target formats, stage
// shaders, vertex and index buffers), sends native state only when it changed, and at each draw
// or dispatch finds the root signature (from the stages' root parameters) and the pipeline
// (pipeline cache), then records the native call on the worker's command list. A draw or
// dispatch for which no pipeline can be had is skipped (a native list never gets a null
// pipeline) and reported once per context. Owned by the GPU device, one per render worker, made
// at start-up. Used by its own worker only.
#include "gpu/CommandContext.h"
#include "gpu/DescriptorViewCache.h"
#include "gpu/pipeline/PipelineStateBlock.h"
#include "gpu/pipeline/RootLayoutBuilder.h"
#include "gpu/pipeline/RootSignatureCache.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class BarrierBatch;
struct BufferRange;
class DescriptorViewSource;
class QueryManager;
class BindlessDescriptorTable;
class UploadBufferManager;
class DescriptorTableStaging;
class GpuView;
class GameWindow;
class GpuTextureImpl;
class GpuBufferPair;
class GpuShader;
class ReadbackRecord;
class ResourceStateTracker;
class ShaderVisibleDescriptorAllocator;
struct VertexStreamRecord;
class TiledStreamingManager;

namespace host::gpu {
class CommandList;
class CommandSignature;
class DescriptorHeap;
class Device;
class PipelineState;
class Resource;
class RootSignature;
}  // namespace host::gpu

// The view of a vertex stream `offset` bytes into a buffer at `address` of `size` bytes; false
// (no view) when the offset lies at or past the buffer's end.
bool MakeVertexStreamView(uint64_t address, uint64_t size, uint32_t offset, uint32_t stride,
                          host::gpu::VertexBufferView* view);

// How many mips each pass of a mip-chain build writes: the mips to build are the fewest of the
// requested count, the mips `available` after the source and log2 of the source's smaller side;
// the first pass builds the remainder modulo four (when not 0), every later one four. Returns
// the pass count.
uint32_t PlanMipPasses(uint32_t requested, uint32_t available, uint32_t width, uint32_t height, uint32_t* passes);

// Where an address of the frame's upload memory lies on the GPU: the buffer the ring or the
// overflow blocks are copied into, its state tracker and the offset in it.
struct UploadLocation {
    host::gpu::Resource* buffer = nullptr;
    ResourceStateTracker* tracker = nullptr;
    uint64_t offset = 0;
};

class NativeCommandContext final : public CommandContext {
public:
    static constexpr uint32_t kMaxStreams = 8;
    static constexpr uint32_t kChunkDescriptors = 8192;
    // A shader set starts a new chunk when fewer descriptors than this are left in its own.
    static constexpr uint32_t kChunkReserve = 256;

    NativeCommandContext() = default;
    ~NativeCommandContext() override;
    NativeCommandContext(const NativeCommandContext&) = delete;
    NativeCommandContext& operator=(const NativeCommandContext&) = delete;

    // Takes the worker's index and its frame upload memory; false without that memory.
    bool Initialize(uint32_t workerIndex, uint8_t* uploadMemory, uint32_t uploadSize);
    // The native device and this worker's command list (reset and closed by the device around
    // the translation) and where failures go. Makes the three command signatures; false when one
    // cannot be made.
    bool Attach(host::gpu::Device* device, host::gpu::CommandList* list, DeviceErrorReport report);
    void Shutdown();

    uint32_t WorkerIndex() const { return m_workerIndex; }
    uint8_t* UploadMemory() const { return m_uploadMemory; }
    uint32_t UploadSize() const { return m_uploadSize; }
    host::gpu::CommandList* List() const { return m_list; }
    const PipelineStateBlock& Block() const { return m_block; }
    // Draws and dispatches skipped because no pipeline could be had.
    uint32_t SkippedForPipeline() const { return m_skippedForPipeline; }
    // Draws and dispatches skipped because their stages' descriptors had nowhere to go (no
    // descriptor allocator, or no chunk of its ring could be had).
    uint32_t SkippedForBindings() const { return m_skippedForBindings; }
    DescriptorViewCache& ViewCache() { return m_viewCache; }

    // The shader-visible descriptors this worker copies its stages' tables into (the worker's
    // staging of `allocator`); without them a draw or dispatch whose stages need a table is
    // skipped.
    void SetDescriptorAllocator(ShaderVisibleDescriptorAllocator* allocator);
    // A new shader set: the root layout starts again and the staged tables are forgotten; a ring
    // chunk with fewer than kChunkReserve descriptors left is replaced.
    void BeginStageBinding();
    // Binds one stage from its stage block (StageBlockHeader and entries): the shader's root
    // parameters, its constant-buffer addresses, its views' descriptors copied into its table in
    // the ring (a pixel or compute stage also gets the bound set's UAVs at their registers) and
    // its sampler table.
    void BindStage(uint32_t stage, const uint8_t* stageBlock);
    // Copies `count` CPU descriptors to consecutive ring slots and answers the first one's GPU
    // handle; false (reported once, the command skipped) when the ring has no chunk for them.
    bool UploadDescriptors(host::gpu::GpuDescriptorHandle* out, const host::gpu::CpuDescriptorHandle* sources,
                           uint32_t count);
    // `count` consecutive ring slots: their first CPU and GPU handles; false without a chunk.
    bool ReserveDescriptors(uint32_t count, host::gpu::CpuDescriptorHandle* cpu, host::gpu::GpuDescriptorHandle* gpu);
    // Where `address` of the frame's upload memory lies on the GPU; false when it is not in the
    // ring or one of the frame's overflow blocks.
    bool UploadAddressLookup(const void* address, UploadLocation* location) const;
    // The frame parity the translation reads views and per-frame resources with.
    uint32_t Parity() const { return m_parity; }

    // The list that runs right before this worker's (list 0 for worker 0): the worker's first
    // uses of resources are handed off to its end, and the worker closes it.
    void SetPreviousList(host::gpu::CommandList* list) { m_previousList = list; }
    // Worker 0's frame objects: the bindless table it updates at its list's start (and whose
    // descriptors it copies into the frame's heaps at the end) and the upload manager giving the
    // table its upload memory.
    void SetFrameObjects(BindlessDescriptorTable* bindless, UploadBufferManager* uploads);
    // Requests `state` of `tracker`'s resource (one subresource or all) in this worker's barrier
    // batch; answers the state held before (0: nothing to restore). Nothing without a tracker.
    uint32_t RequestState(ResourceStateTracker* tracker, uint32_t subresource, uint32_t state);
    // The states binding `view` needs; a shader-resource view read by one stage asks for that
    // stage's read state `readState` (0: the view's own).
    void RequestViewState(const GpuView* view, uint32_t readState = 0);
    // Sends the batched transitions before the next native command.
    void FlushBarriers();
    BarrierBatch* GetBarrierBatch() { return m_barriers.get(); }
    // The end of the worker's list once every worker has translated: the first uses are handed
    // off to the previous list, which is then closed; answers the close's result. EndCommandList
    // does this itself when the frame names the workers' events.
    int32_t HandOffAndClose();

    // Binds the vertex streams the input layout uses (`streamMask`): a stream whose offset lies
    // at or past its buffer's end is left out; one native call covers the changed slot range.
    void SetVertexBuffers(uint32_t streamMask, const VertexStreamRecord* streams, uint32_t count);
    // The root signature and pipeline for the next draw (or dispatch); false when the draw must
    // be skipped.
    bool ApplyGraphicsState();
    bool ApplyComputeState();
    // After a draw with a two-sided rasterizer word (bit 8 on, culling bit 2 off; the first
    // pass culled the face bit 9 names): sets the pipeline culling the other face and answers
    // true, so the draw is issued again; false otherwise.
    bool TwoSidedSecondPass();

    // Builds `mipCount` mips of `texture` below `firstMip` (every slice up to `slices`) in passes
    // of up to four; `formatCode` (the device's own code of the source view) picks the pipeline
    // that averages in linear light for sRGB data. The texture's subresources are in COMMON
    // before and after.
    void GenerateMips(host::gpu::Resource* texture, uint32_t formatCode, uint32_t firstMip, uint32_t mipCount,
                      uint32_t slices);
    // The query manager whose queries and predication the query packets use (null: none).
    void SetQueryManager(QueryManager* queries) { m_queries = queries; }
    // Whether the device offers variable-rate shading and shading-rate images; each list takes
    // them at its begin.
    void SetShadingRateSupport(bool variableRate, bool rateImage);
    // What makes the views of the built-in passes that no view object holds (the copies'
    // per-slice depth, target and unordered-access views); without it those passes do nothing.
    void SetViewSource(std::unique_ptr<DescriptorViewSource> source);
    // The views of the streaming feedback pass at the end of the last worker's list: the slot
    // table (read), the slots' feedback bits and the streamed records' feedback bits (both
    // written); the pass runs only with all three.
    void SetFeedbackViews(const GpuView* slotTable, const GpuView* slotFeedback, const GpuView* recordFeedback);
    // Worker 0 starts the streaming manager's frame pass with its list and waits for it at the end.
    void SetStreamingManager(TiledStreamingManager* streaming) { m_streaming = streaming; }
    // The last worker's end-of-frame pass: each slot whose feedback bit is set marks the
    // streamed record its slot-table entry names.
    void StreamingFeedbackPass();
    // The last worker's list ends with the streaming feedback pass.
    void SetLastWorker(bool last) { m_lastWorker = last; }
    // UAV barriers: the bound set's UAVs whose resources this worker does not suppress them for
    // get one after every draw and dispatch.
    void CollectUavBarriers(const void* set);
    void IssueUavBarriers();
    uint32_t UavBarrierCount() const { return m_uavBarrierCount; }
    // Loads a buffer UAV's counter from the upload memory its record names (its first bytes);
    // nothing when the record's source is the one loaded last.
    void SetUavCounter(const GpuView* view, const uint8_t* record);
    // Before another set is bound: the bound set's counters that the new set does not keep at the
    // same register with an equal record go back into their records' upload memory.
    void SaveUavCounters(const void* newSet, const uint8_t* newRecords);
    // The window CopyToBackBuffer(null) copies into (the device's main window; null: none).
    void SetMainWindow(GameWindow* window) { m_mainWindow = window; }
    // Copies a window's scene target into its current back buffer when both have one format and
    // size (a copy through the back-buffer pipelines is not made here).
    void CopyToBackBuffer(const void* window) override;

    // CommandContext.
    void ClearRenderTarget(const ClearRenderTargetPacket& packet) override;
    void ClearDepthStencil(const ClearDepthStencilPacket& packet) override;
    void ClearUnorderedAccessFloat(const ClearUavFloatPacket& packet) override;
    void ClearUnorderedAccessUint(const ClearUavUintPacket& packet) override;
    void Draw(const DrawPacket& packet) override;
    void DrawIndexed(const DrawIndexedPacket& packet) override;
    void DrawInstanced(const DrawInstancedPacket& packet) override;
    void DrawIndirect(const DrawIndirectPacket& packet) override;
    void DrawIndexedInstanced(const DrawIndexedInstancedPacket& packet) override;
    void DrawIndexedIndirect(const DrawIndirectPacket& packet) override;
    void Dispatch(const DispatchPacket& packet) override;
    void DispatchIndirect(const DispatchIndirectPacket& packet) override;
    void CopyResource(const CopyResourcePacket& packet) override;
    // A native region copy (copies into or out of depth textures are not made here).
    void CopyTextureRegion(const CopyTextureRegionPacket& packet) override;
    void CopyBufferRegion(const CopyBufferRegionPacket& packet) override;
    void CopyBufferRegions(const CopyBufferRegionsPacket& packet) override;
    // Compute copies of a texture region between two textures (8 x 8 texel groups); a packet
    // with the pixel flag writes a depth target through the scaled depth pipelines.
    void CopyTexture(const RegionTransferPacket& packet) override;
    void CopyTextureScaled(const RegionTransferExplicitPacket& packet) override;
    void QueryCommand(const QueryPacket& packet) override;
    void PredicationCommand(const PredicationPacket& packet) override;
    void UavBarrierSuppression(const ResourceScopePacket& packet) override;
    // Read-back copies (NativeCommandContext_readbacks.cpp).
    bool ReadbackBuffer(const ReadbackBufferPacket& packet, ReadbackRecord& record) override;
    bool ReadbackTexture(const ReadbackTexturePacket& packet, ReadbackRecord& record) override;
    bool ReadbackImage(const ReadbackWindowPacket& packet, ReadbackRecord& record) override;
    void ResetState() override;
    // Runs the applied upscaler: the built-in scaling pass for kind 1, a slot's object for the
    // others; foreign code may change any state, so the context's state is sent again after.
    void Upscale(const UpscalePacket& packet) override;
    // The applied upscaler's second step: its output copied into the target texture when both
    // have the same size, format and subresources.
    void UpscaleExternal(const UpscaleExternalPacket& packet) override;
    void SetRenderTargets(const void* set) override;
    void SetRenderTargetsAndUavs(const void* set, const uint8_t* uavData) override;
    void ClearTargetFormats(const void* set) override;
    void SetUnorderedAccessTargets(const void* set, const uint8_t* uavData) override;
    void SetBlendStates(const uint32_t* words, uint32_t count, uint32_t control, const float* factor) override;
    void SetBlendState(uint32_t word, const float* factor) override;
    void SetDepthStencilState(uint64_t word) override;
    void SetRasterizerState(uint64_t word) override;
    void SetScissorRect(const int32_t rect[4]) override;
    void SetIndexBuffer(const void* buffer) override;
    void SetPrimitiveTopology(uint32_t kind) override;
    void SetShadingRate(uint32_t word, uint64_t image) override;
    void SetShaderStageMask(uint32_t mask) override;
    void SetGraphicsShaders(const DrawStateBlock& state, uint32_t firstIndex, uint32_t indexCount) override;
    void SetComputeShader(const uint8_t* stageBinding) override;
    uint32_t TargetSetKind(const void* set) const override;
    uint32_t TargetSetUavCount(const void* set) const override;
    uint32_t TargetSetDepthFormat(const void* set) const override;
    bool BeginCommandList(const TranslationFrame& frame) override;
    int32_t EndCommandList() override;
    void AbandonCommandList() override;
    CallbackRecord GetNativeInfo() override;

private:
    // Topology, root signature and pipeline before a draw; false: skip it.
    bool PrepareDraw();
    // Sets the root signature of the stages' layout when it changed; false: skip the command.
    bool BindRootSignature(bool compute, RootSignatureRecord* record);
    // The root constant-buffer views (all on a full rebind, else the changed ones) and the
    // tables staged for this draw or dispatch.
    void SendRootArguments(bool compute);
    // The states of the bound set's targets (render target, depth) and UAVs.
    void RequestTargetStates();
    // Makes sure the current chunk has `count` more descriptors, taking a new chunk (and setting
    // the heaps again when its heap differs); false when none can be had.
    bool EnsureRing(uint32_t count);
    void ReportMissingDescriptors();
    // Sets the pipeline when it changed; a null one skips the command (reported once).
    bool BindPipeline(host::gpu::PipelineState* pipeline);
    bool CreateBuiltIns();
    // The 64 bytes every vertex reads for the inputs its streams do not give (input slot 31,
    // stride 0): four uint 0s, four uint 1s, four float 0s, four float 1s.
    bool CreateDefaultValues();
    // The back-buffer pipeline (8-bit or 10-bit kernel) for a back buffer of native `format`,
    // made on first use; null when it cannot be made.
    host::gpu::PipelineState* BackBufferPipeline(bool tenBit, uint32_t format);
    // A full-screen draw of the window's scene into `back` through the back-buffer pipeline.
    void DrawToBackBuffer(const GameWindow& window, const GpuTextureImpl& scene, host::gpu::Resource* back);
    // After a built-in pass: root signatures, pipeline, root arguments and topology are sent
    // again by the next draw; scissor and the bound set's targets are sent now.
    void RestoreAfterBuiltInPass();
    void ReleaseBuiltIns();
    void ReportMissingPipeline();
    void IssueIndirect(const host::gpu::CommandSignature* signature, const void* buffer, uint32_t offset);

    uint32_t m_workerIndex = 0;
    uint8_t* m_uploadMemory = nullptr;
    uint32_t m_uploadSize = 0;
    host::gpu::Device* m_device = nullptr;
    host::gpu::CommandList* m_list = nullptr;
    DeviceErrorReport m_report;
    DescriptorViewCache m_viewCache{nullptr};
    PipelineStateBlock m_block;
    RootLayoutBuilder m_builder;
    std::unique_ptr<RootSignatureCache> m_rootSignatures;
    host::gpu::RootSignature* m_graphicsRoot = nullptr;  // the forcing value: see kForceSet
    host::gpu::RootSignature* m_computeRoot = nullptr;
    host::gpu::PipelineState* m_pipeline = nullptr;
    const GpuShader* m_computeShader = nullptr;
    bool m_pipelineDirty = true;
    bool m_forceSet = true;  // the next draw or dispatch sets root signature and pipeline again
    bool m_missingPipelineReported = false;
    bool m_fullRebind = true;
    bool m_bindingFailed = false;  // the current shader set's descriptors had nowhere to go
    bool m_missingDescriptorsReported = false;
    uint32_t m_skippedForPipeline = 0;
    uint32_t m_skippedForBindings = 0;
    host::gpu::CommandSignature* m_signatures[3] = {};
    host::gpu::Resource* m_defaultValues = nullptr;
    host::gpu::VertexBufferView m_defaultValueView;
    host::gpu::VertexBufferView m_streams[kMaxStreams];
    uint32_t m_unchangedPresent = 0;
    uint32_t m_changed = 0;
    uint32_t m_presentAtLastSend = 0xFF;
    host::gpu::IndexBufferView m_indexBuffer;
    uint32_t m_topology = 4;       // native triangle list
    uint32_t m_patchTopology = 33;
    uint32_t m_topologySent = 0;
    int32_t m_scissor[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    float m_blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const void* m_boundSet = nullptr;
    GameWindow* m_mainWindow = nullptr;
    // The six built-in root signatures, in their table's order.
    enum BuiltInRoot : uint32_t {
        kRootPixelCopy,
        kRootComputeScaling,
        kRootComputeCopy,
        kRootPixelCopySampler,
        kRootComputeFourTargets,
        kRootComputeTwoTargets
    };
    RootSignatureRecord m_builtInRoots[6];
    enum BuiltInPipeline : uint32_t {
        kColourCopyR16F,
        kColourCopyR16G16F,
        kColourCopyRgba16F,
        kDepthWrite16,
        kDepthWrite32,
        kScaledDepthA16,
        kScaledDepthA32,
        kScaledDepthB16,
        kScaledDepthB32,
        kComputeScalingPipeline,
        kComputeCopyPipeline,
        kStreamingFeedbackPipeline,
        kBuiltInPipelineCount
    };
    host::gpu::PipelineState* m_builtIns[kBuiltInPipelineCount] = {};
    struct BackBufferEntry {
        host::gpu::PipelineState* pipeline = nullptr;
        uint32_t format = 0;
    };
    BackBufferEntry m_backBufferPipelines[2];
    host::gpu::PipelineState* m_mipPipelines[2] = {};
    // Gives a resource back the state a request answered (nothing for 0).
    void RestoreState(ResourceStateTracker* tracker, uint32_t subresource, uint32_t before);
    // The ring copy of a UAV clear's view descriptor, its CPU handle and resource, with the
    // view's state flushed; false when there is nothing to clear.
    bool PrepareUavClear(const void* view, host::gpu::GpuDescriptorHandle* gpu, host::gpu::CpuDescriptorHandle* cpu,
                         host::gpu::Resource** resource);
    // Copies consecutive source bytes of the frame's upload memory into ranges of a buffer.
    void CopyUploadRanges(const void* destination, const void* sourceBytes, const BufferRange* ranges,
                          uint32_t count);
    // Signals this worker's event and waits for every worker's.
    void MeetOtherWorkers();
    // Worker 0: the frame's upload memory into the GPU buffers the draws read it from, recorded
    // at the start of list 0.
    void CopyFrameUploads(const TranslationFrame& frame);
    void BeginBindlessUpdate();
    void FinishBindlessUpdate();
    // A committed read-back buffer of `size` bytes (a failure goes to the error report: null).
    host::gpu::Resource* CreateReadbackBuffer(uint64_t size);
    // Hands the buffer and its layout to the record with the fence value of this frame's copy.
    void FinishReadback(host::gpu::Resource* buffer, ReadbackRecord& record,
                        std::vector<host::gpu::PlacedSubresourceFootprint> footprints, std::vector<uint32_t> rows);

    // A full-screen draw of a built-in pass: `target` (a render-target or depth view), the
    // destination rectangle as viewport, four root constants and the source in t0.
    struct PixelPass {
        host::gpu::PipelineState* pipeline = nullptr;
        const RootSignatureRecord* root = nullptr;
        host::gpu::CpuDescriptorHandle colour;
        host::gpu::CpuDescriptorHandle depth;
        host::gpu::CpuDescriptorHandle source;
        host::gpu::Viewport viewport;
        int32_t constants[4] = {};
    };
    void RunPixelPass(const PixelPass& pass);
    // A region copy into or out of a depth texture, drawn; true when one of them is a depth
    // texture (whether or not anything could be drawn).
    bool DrawDepthCopy(const CopyTextureRegionPacket& packet);
    // The compute copy of `slices` slices (source mip `sourceMip`, destination mip `targetMip`)
    // over width x height groups of 8 x 8 texels, offset by (x, y) groups.
    void ComputeCopy(const void* source, const void* target, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                     uint32_t sourceMip, uint32_t targetMip, bool wholeResources);
    // A region transfer with the pixel flag: the source drawn into a depth target, scaled.
    void ScaledDepthCopy(const RegionTransferPacket& packet);
    // Descriptors of views no view object holds, from the view cache: CPU handles, zero when
    // none can be made.
    host::gpu::CpuDescriptorHandle CachedView(uint32_t kind, host::gpu::Resource* resource,
                                              const host::gpu::ViewDesc& desc);
    // Where a counter record's bytes lie in the frame's upload memory; false for the records
    // that load nothing (kinds 0 and 2, size 0, a source outside upload memory).
    bool CounterSource(const uint8_t* record, UploadLocation* location, uint32_t* size, uint32_t* key) const;
    // One counter copy between a UAV's buffer and upload memory, with its states.
    void CopyCounter(host::gpu::Resource* counter, ResourceStateTracker* tracker, const UploadLocation& upload,
                     uint32_t size, bool load);
    void ApplyShadingRate();
    // Worker 0, at its list's start: the feedback bits of the frame begin cleared.
    void ClearFeedback();
    // The set's targets, formats and viewports on the list, and its UAV barrier list (no
    // counters).
    void SendTargets(const void* set);
    // Loads the counters of the set's buffer UAVs from their records (16 bytes per UAV).
    void LoadSetCounters(const void* set, const uint8_t* records);

    struct CounterEntry {
        uint32_t source = 0;
        uint32_t size = 0;
    };
    std::unordered_map<const host::gpu::Resource*, CounterEntry> m_counters;
    const uint8_t* m_boundRecords = nullptr;
    host::gpu::ResourceBarrier m_uavBarriers[8];
    uint32_t m_uavBarrierCount = 0;
    QueryManager* m_queries = nullptr;
    std::unique_ptr<DescriptorViewSource> m_viewSource;
    const GpuView* m_feedbackViews[3] = {};
    TiledStreamingManager* m_streaming = nullptr;
    bool m_lastWorker = false;
    bool m_variableRateSupported = false;
    bool m_rateImageSupported = false;
    bool m_variableRate = false;
    bool m_rateImages = false;
    uint32_t m_shadingRate = 0;
    const void* m_shadingRateImage = nullptr;

    BindlessDescriptorTable* m_bindless = nullptr;
    UploadBufferManager* m_uploads = nullptr;
    bool m_bindlessUpdating = false;

    std::unique_ptr<BarrierBatch> m_barriers;
    host::gpu::CommandList* m_previousList = nullptr;
    host::Event* const* m_workerEvents = nullptr;
    uint32_t m_workerCount = 0;
    ShaderVisibleDescriptorAllocator* m_descriptors = nullptr;
    DescriptorTableStaging* m_tables = nullptr;
    host::gpu::DescriptorHeap* m_ringHeap = nullptr;     // the heap of the current chunk
    host::gpu::DescriptorHeap* m_heapsSent[2] = {};      // resource and sampler heaps last set
    uint32_t m_parity = 0;
    GpuBufferPair* m_ringBuffers = nullptr;
    GpuBufferPair* m_overflowBuffers = nullptr;
    uint8_t* const* m_overflowBlocks = nullptr;
    uint32_t m_overflowBlockCount = 0;
};
