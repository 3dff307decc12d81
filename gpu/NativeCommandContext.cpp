#include "gpu/NativeCommandContext.h"
#include "gpu/TiledStreamingManager.h"

#include "gpu/DescriptorTableStaging.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuView.h"
#include "gpu/NativeGpuDevice.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/commands/DrawStateBlock.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/object/GpuResource.h"
#include "gpu/object/GpuResourceImpl.h"
#include "gpu/state/BarrierBatch.h"
#include "gpu/state/ResourceStateTracker.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/PipelineCache.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandSignature.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/Resource.h"
#include "platform/core/Result.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kDefaultValueBytes = 64;
constexpr uint32_t kDefaultValueSlot = 31;

// The native topology of a block topology kind (0 for an unknown kind).
uint32_t NativeTopology(uint32_t kind)
{
    switch (kind) {
    case 1: return host::gpu::kTopologyPointList;
    case 2: return host::gpu::kTopologyLineList;
    case 4: return host::gpu::kTopologyLineStrip;
    case 5: return host::gpu::kTopologyTriangleList;
    case 6: return host::gpu::kTopologyTriangleStrip;
    default: return 0;
    }
}

const GpuShader* StageShader(const uint8_t* stageBlock)
{
    if (stageBlock == nullptr)
        return nullptr;
    StageBlockHeader header;
    std::memcpy(&header, stageBlock, sizeof(header));
    return static_cast<const GpuShader*>(header.shader);
}

// The state tracker of a buffer or texture implementation (null without one).
ResourceStateTracker* TrackerOf(const void* implementation)
{
    return implementation != nullptr ? static_cast<const GpuResourceImpl*>(implementation)->StateTracker() : nullptr;
}

}  // namespace

bool MakeVertexStreamView(uint64_t address, uint64_t size, uint32_t offset, uint32_t stride,
                          host::gpu::VertexBufferView* view)
{
    // A stream that starts at or past its buffer's end has no bytes: its size would wrap.
    if (offset >= size)
        return false;
    *view = {address + offset, static_cast<uint32_t>(size - offset), stride};
    return true;
}

NativeCommandContext::~NativeCommandContext()
{
    Shutdown();
}

bool NativeCommandContext::Initialize(uint32_t workerIndex, uint8_t* uploadMemory, uint32_t uploadSize)
{
    if (uploadMemory == nullptr || uploadSize == 0)
        return false;
    m_workerIndex = workerIndex;
    m_uploadMemory = uploadMemory;
    m_uploadSize = uploadSize;
    m_builder.Begin();
    return true;
}

bool NativeCommandContext::Attach(host::gpu::Device* device, host::gpu::CommandList* list, DeviceErrorReport report)
{
    Shutdown();
    m_device = device;
    m_list = list;
    m_report = report;
    if (device == nullptr)
        return true;
    m_rootSignatures = std::make_unique<RootSignatureCache>(device, report);
    m_barriers = std::make_unique<BarrierBatch>(list, static_cast<uint8_t>(m_workerIndex + 1));
    const host::gpu::CommandSignatureDesc descs[3] = {{16, host::gpu::IndirectArgumentType::kDraw, 0},
                                                      {20, host::gpu::IndirectArgumentType::kDrawIndexed, 0},
                                                      {12, host::gpu::IndirectArgumentType::kDispatch, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        const host::gpu::HResult result = device->CreateCommandSignature(descs[i], nullptr, &m_signatures[i]);
        if (host::gpu::Failed(result)) {
            m_report(result);
            return false;
        }
    }
    return CreateDefaultValues() && CreateBuiltIns();
}

bool NativeCommandContext::CreateDefaultValues()
{
    // The buffer is read-only: it lives where the CPU writes it once and the GPU reads it.
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.width = kDefaultValueBytes;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::HResult result = m_device->CreateCommittedResource(host::gpu::HeapType::kUpload, desc,
                                                                  host::gpu::kStateGenericRead, nullptr, &m_defaultValues);
    void* bytes = nullptr;
    if (!host::gpu::Failed(result))
        result = m_defaultValues->Map(0, nullptr, &bytes);
    if (host::gpu::Failed(result) || bytes == nullptr) {
        m_report(result);
        return false;
    }
    const uint32_t ones[4] = {1, 1, 1, 1};
    const float floatOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memset(bytes, 0, kDefaultValueBytes);
    std::memcpy(static_cast<uint8_t*>(bytes) + 16, ones, sizeof(ones));
    std::memcpy(static_cast<uint8_t*>(bytes) + 48, floatOnes, sizeof(floatOnes));
    m_defaultValues->Unmap(0, nullptr);
    m_defaultValueView = {m_defaultValues->GetGPUVirtualAddress(), kDefaultValueBytes, 0};
    return true;
}

void NativeCommandContext::Shutdown()
{
    ReleaseBuiltIns();
    if (m_defaultValues != nullptr)
        m_defaultValues->Release();
    m_defaultValues = nullptr;
    m_defaultValueView = {};
    for (host::gpu::CommandSignature*& signature : m_signatures) {
        if (signature != nullptr)
            signature->Release();
        signature = nullptr;
    }
    if (m_rootSignatures != nullptr)
        m_rootSignatures->Clear();
    m_rootSignatures.reset();
    m_viewCache.Clear();
    m_device = nullptr;
    m_list = nullptr;
}

void NativeCommandContext::ReportMissingPipeline()
{
    ++m_skippedForPipeline;
    if (m_missingPipelineReported)
        return;
    m_missingPipelineReported = true;
    ReportResult("NativeCommandContext::ApplyGraphicsState", nullptr, kResultDeviceObjectNotCreated, kLevelError);
}

void NativeCommandContext::ResetState()
{
    m_forceSet = true;
    m_fullRebind = true;
    m_heapsSent[0] = m_heapsSent[1] = nullptr;
    m_pipelineDirty = true;
    m_graphicsRoot = nullptr;
    m_computeRoot = nullptr;
    m_pipeline = nullptr;
    m_computeShader = nullptr;
    for (host::gpu::VertexBufferView& view : m_streams)
        view = {};
    m_indexBuffer = {};
    m_scissor[0] = m_scissor[1] = 0;
    m_scissor[2] = m_scissor[3] = 0x7FFFFFFF;
    m_boundSet = nullptr;
    m_boundRecords = nullptr;
    m_uavBarrierCount = 0;
    m_block.renderTargetCount = 0;
    m_topologySent = 0;
    m_changed = 0;
    m_unchangedPresent = 0;
    m_presentAtLastSend = 0xFF;
}

void NativeCommandContext::SetVertexBuffers(uint32_t streamMask, const VertexStreamRecord* streams, uint32_t count)
{
    m_changed = 0;
    for (uint32_t i = 0; i < count && i < kMaxStreams; ++i) {
        if (((streamMask >> i) & 1) == 0)
            continue;
        const auto* buffer = static_cast<const GpuBufferImpl*>(streams[i].buffer);
        host::gpu::Resource* resource = buffer != nullptr ? buffer->NativeResource() : nullptr;
        host::gpu::VertexBufferView view;
        if (resource == nullptr || !MakeVertexStreamView(resource->GetGPUVirtualAddress(), resource->ByteSize(),
                                                         streams[i].offset, streams[i].stride, &view))
            continue;
        RequestState(TrackerOf(buffer), ResourceStateTracker::kAllSubresources,
                     host::gpu::kStateVertexAndConstantBuffer);
        if (std::memcmp(&view, &m_streams[i], sizeof(view)) == 0) {
            m_unchangedPresent |= 1u << i;
        } else {
            m_streams[i] = view;
            m_changed |= 1u << i;
        }
    }
    const uint32_t mask = m_changed | (m_unchangedPresent ^ m_presentAtLastSend);
    if (mask == 0 || m_list == nullptr)
        return;
    const uint32_t low = static_cast<uint32_t>(std::countr_zero(mask));
    const uint32_t high = 31u - static_cast<uint32_t>(std::countl_zero(mask));
    const uint32_t top = high < kMaxStreams ? high : kMaxStreams - 1;
    m_list->IASetVertexBuffers(low, top - low + 1, m_streams + low);
    m_presentAtLastSend = m_changed | m_unchangedPresent;
    m_changed = 0;
    m_unchangedPresent = 0;
}

void NativeCommandContext::SendTargets(const void* set)
{
    m_boundSet = set;
    const auto* layout = static_cast<const TargetLayout*>(set);
    m_block.depthFormat = TargetSetDepthFormat(set);
    m_block.renderTargetCount = 0;
    for (uint32_t& format : m_block.renderTargetFormats)
        format = 0;
    host::gpu::CpuDescriptorHandle targets[8];
    host::gpu::CpuDescriptorHandle depth;
    if (layout != nullptr && layout->firstColor != TargetLayout::kAbsent) {
        const uint32_t count = layout->colorCount & 0xFF;
        m_block.renderTargetCount = static_cast<uint8_t>(count > 8 ? 8 : count);
        for (uint32_t i = 0; i < m_block.renderTargetCount; ++i) {
            const auto* view = static_cast<const GpuView*>(layout->Object(layout->firstColor + i));
            m_block.renderTargetFormats[i] = view != nullptr ? view->Format() : 0;
            targets[i] = view != nullptr ? view->CpuHandle(m_parity) : host::gpu::CpuDescriptorHandle{};
        }
    }
    if (m_block.depthFormat != 0)
        depth = static_cast<const GpuView*>(layout->Object(layout->depth))->CpuHandle(m_parity);
    if (m_list != nullptr && layout != nullptr) {
        if (layout->viewportCount != 0) {
            static_assert(sizeof(GpuViewport) == sizeof(host::gpu::Viewport));
            m_list->RSSetViewports(layout->viewportCount,
                                   reinterpret_cast<const host::gpu::Viewport*>(layout->Viewports()));
        }
        m_list->OMSetRenderTargets(m_block.renderTargetCount, m_block.renderTargetCount != 0 ? targets : nullptr, false,
                                   depth.ptr != 0 ? &depth : nullptr);
    }
    m_block.UpdateFormatHash();
    m_pipelineDirty = true;
    CollectUavBarriers(set);
}

void NativeCommandContext::SetRenderTargets(const void* set)
{
    SaveUavCounters(set, nullptr);
    SendTargets(set);
    m_boundRecords = nullptr;
}

void NativeCommandContext::SetRenderTargetsAndUavs(const void* set, const uint8_t* records)
{
    SaveUavCounters(set, records);
    SendTargets(set);
    LoadSetCounters(set, records);
    m_boundRecords = records;
}

void NativeCommandContext::ClearTargetFormats(const void* set)
{
    m_boundSet = set;
    m_block.renderTargetCount = 0;
    m_block.depthFormat = 0;
    for (uint32_t& format : m_block.renderTargetFormats)
        format = 0;
    m_block.UpdateFormatHash();
    m_pipelineDirty = true;
    CollectUavBarriers(set);
}

void NativeCommandContext::SetUnorderedAccessTargets(const void* set, const uint8_t* records)
{
    SaveUavCounters(set, records);
    ClearTargetFormats(set);
    LoadSetCounters(set, records);
    m_boundRecords = records;
}

void NativeCommandContext::SetBlendStates(const uint32_t* words, uint32_t count, uint32_t control, const float* factor)
{
    count = count == 0 ? 1 : (count > 8 ? 8 : count);
    for (uint32_t i = 0; i < count; ++i)
        m_block.blendWords[i] = words[i] & 0x7FFFFFFFu;
    m_block.blendWordCount = static_cast<uint8_t>(count);
    m_block.independentBlend = 1;
    m_block.blendParameter = control;
    if (factor != nullptr && m_list != nullptr) {
        std::memcpy(m_blendFactor, factor, sizeof(m_blendFactor));
        m_list->OMSetBlendFactor(m_blendFactor);
    }
    m_pipelineDirty = true;
}

void NativeCommandContext::SetBlendState(uint32_t word, const float* factor)
{
    m_block.blendWords[0] = word & 0x7FFFFFFFu;
    m_block.blendWordCount = 1;
    m_block.independentBlend = 0;
    m_block.blendParameter = 0;
    if (factor != nullptr)
        std::memcpy(m_blendFactor, factor, sizeof(m_blendFactor));
    m_pipelineDirty = true;
}

void NativeCommandContext::SetDepthStencilState(uint64_t word)
{
    m_block.depthStencilWord = word & ~(0x1FE0ull | (1ull << 32));
    if (m_list != nullptr)
        m_list->OMSetStencilRef(static_cast<uint32_t>((word >> 40) & 0xFF));
    m_pipelineDirty = true;
}

void NativeCommandContext::SetRasterizerState(uint64_t word)
{
    const bool scissorWas = ((m_block.rasterizerWord >> 4) & 1) != 0;
    m_block.rasterizerWord = word & ~0xE000ull;
    const bool scissorIs = ((word >> 4) & 1) != 0;
    if (scissorWas != scissorIs && m_list != nullptr) {
        const host::gpu::Rect full{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
        const host::gpu::Rect kept{m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]};
        m_list->RSSetScissorRects(1, scissorIs ? &kept : &full);
    }
    m_pipelineDirty = true;
}

void NativeCommandContext::SetScissorRect(const int32_t rect[4])
{
    std::memcpy(m_scissor, rect, sizeof(m_scissor));
    if (((m_block.rasterizerWord >> 4) & 1) != 0 && m_list != nullptr) {
        const host::gpu::Rect kept{rect[0], rect[1], rect[2], rect[3]};
        m_list->RSSetScissorRects(1, &kept);
    }
}

void NativeCommandContext::SetIndexBuffer(const void* buffer)
{
    const auto* index = static_cast<const GpuBufferImpl*>(buffer);
    host::gpu::Resource* resource = index != nullptr ? index->NativeResource() : nullptr;
    if (resource == nullptr) {
        m_indexBuffer = {0, 0, 57};  // R16_UINT, nothing sent
        return;
    }
    RequestState(TrackerOf(index), ResourceStateTracker::kAllSubresources, host::gpu::kStateIndexBuffer);
    m_indexBuffer = {resource->GetGPUVirtualAddress(), static_cast<uint32_t>(resource->ByteSize()), 57};
    if (m_list != nullptr)
        m_list->IASetIndexBuffer(&m_indexBuffer);
}

void NativeCommandContext::SetPrimitiveTopology(uint32_t kind)
{
    m_block.topology = kind;
    m_topology = NativeTopology(kind);
    m_pipelineDirty = true;
}

void NativeCommandContext::SetShaderStageMask(uint32_t mask)
{
    if (mask == 3)
        m_block.shaders[2] = m_block.shaders[3] = m_block.shaders[4] = nullptr;
    else if (mask == 7)
        m_block.shaders[3] = m_block.shaders[4] = nullptr;
    else if (mask == 27)
        m_block.shaders[2] = nullptr;
    if (((mask ^ m_block.stageMask) & 32) != 0)
        m_forceSet = true;
    m_block.stageMask = mask & 0x3F;
    m_pipelineDirty = true;
}

void NativeCommandContext::SetGraphicsShaders(const DrawStateBlock& state, uint32_t, uint32_t)
{
    BeginStageBinding();
    for (uint32_t s = 0; s < 5; ++s) {
        const int16_t offset = state.stageOffsets[s];
        const uint8_t* stageBlock = offset != -1 && state.stateData != nullptr ? state.stateData + offset : nullptr;
        const GpuShader* shader = StageShader(stageBlock);
        if (shader == nullptr) {
            // An absent pixel stage clears its shader; the others keep theirs.
            if (s == kShaderStagePixel && m_block.shaders[s] != nullptr) {
                m_block.shaders[s] = nullptr;
                m_pipelineDirty = true;
            }
            continue;
        }
        if (m_block.shaders[s] != shader) {
            m_block.shaders[s] = shader;
            m_pipelineDirty = true;
        }
        if (s == kShaderStageHull) {
            const BindingLayout* layout = shader->Layout();
            m_patchTopology = 32 + (layout != nullptr ? layout->Counts().controlPoints : 1);
        }
        BindStage(s, stageBlock);
        if (s == kShaderStageVertex)
            SetVertexBuffers((1u << state.vertexStreamCount) - 1, state.vertexStreams, state.vertexStreamCount);
    }
}

void NativeCommandContext::SetComputeShader(const uint8_t* stageBinding)
{
    const GpuShader* shader = StageShader(stageBinding);
    BeginStageBinding();
    if (shader != nullptr)
        BindStage(kShaderStageCompute, stageBinding);
    if (shader != m_computeShader) {
        m_computeShader = shader;
        m_pipelineDirty = true;
    }
}

uint32_t NativeCommandContext::TargetSetKind(const void* set) const
{
    const auto* layout = static_cast<const TargetLayout*>(set);
    return layout != nullptr ? layout->kind : 1u;
}

uint32_t NativeCommandContext::TargetSetUavCount(const void* set) const
{
    const auto* layout = static_cast<const TargetLayout*>(set);
    return layout != nullptr ? static_cast<uint32_t>(layout->uavCount) : 0u;
}

uint32_t NativeCommandContext::TargetSetDepthFormat(const void* set) const
{
    const auto* layout = static_cast<const TargetLayout*>(set);
    if (layout == nullptr || layout->depth == TargetLayout::kAbsent || layout->kind == 3)
        return 0;
    const auto* view = static_cast<const GpuView*>(layout->Object(layout->depth));
    return view != nullptr ? view->Format() : 0u;
}

bool NativeCommandContext::BindRootSignature(bool compute, RootSignatureRecord* record)
{
    if (m_list == nullptr || m_rootSignatures == nullptr)
        return false;
    // A stage whose descriptors had nowhere to go would run with a table of another draw.
    if (m_bindingFailed) {
        ReportMissingDescriptors();
        return false;
    }
    host::gpu::RootSignature*& current = compute ? m_computeRoot : m_graphicsRoot;
    if (m_rootSignatures->Get(record, m_builder) && record->rootSignature != nullptr &&
        (record->rootSignature != current || m_forceSet)) {
        if (compute)
            m_list->SetComputeRootSignature(record->rootSignature);
        else
            m_list->SetGraphicsRootSignature(record->rootSignature);
        current = record->rootSignature;
        m_pipelineDirty = true;
        m_fullRebind = true;
    }
    return true;
}

bool NativeCommandContext::BindPipeline(host::gpu::PipelineState* pipeline)
{
    if (pipeline == nullptr) {
        // Never hand the native list a null pipeline: this draw or dispatch is skipped.
        ReportMissingPipeline();
        return false;
    }
    if (pipeline != m_pipeline || m_forceSet)
        m_list->SetPipelineState(pipeline);
    m_pipeline = pipeline;
    m_pipelineDirty = false;
    m_forceSet = false;
    return true;
}

bool NativeCommandContext::ApplyGraphicsState()
{
    RootSignatureRecord record;
    if (!BindRootSignature(false, &record))
        return false;
    if (m_pipelineDirty || m_forceSet) {
        const GpuShader* vertex = m_block.shaders[kShaderStageVertex];
        host::gpu::PipelineState* pipeline = nullptr;
        if (vertex != nullptr && vertex->PipelineMap() != nullptr && record.rootSignature != nullptr)
            pipeline = PipelineCache::Instance().GetGraphicsPipeline(*vertex->PipelineMap(), record, m_block);
        if (!BindPipeline(pipeline))
            return false;
    }
    SendRootArguments(false);
    RequestTargetStates();
    return true;
}

bool NativeCommandContext::ApplyComputeState()
{
    RootSignatureRecord record;
    if (!BindRootSignature(true, &record))
        return false;
    host::gpu::PipelineState* pipeline = nullptr;
    if (m_computeShader != nullptr && record.rootSignature != nullptr)
        pipeline = const_cast<GpuShader*>(m_computeShader)->GetComputePipeline(record);
    if (!BindPipeline(pipeline))
        return false;
    SendRootArguments(true);
    RequestTargetStates();
    return true;
}

void NativeCommandContext::RequestTargetStates()
{
    const auto* layout = static_cast<const TargetLayout*>(m_boundSet);
    if (layout == nullptr)
        return;
    if (layout->kind != 3) {
        if (layout->firstColor != TargetLayout::kAbsent)
            for (uint32_t i = 0; i < m_block.renderTargetCount; ++i)
                RequestViewState(static_cast<const GpuView*>(layout->Object(layout->firstColor + i)));
        if (m_block.depthFormat != 0)
            RequestViewState(static_cast<const GpuView*>(layout->Object(layout->depth)));
    }
    if (layout->firstUav != TargetLayout::kAbsent)
        for (uint32_t u = 0; u < layout->uavCount; ++u) {
            const GpuObject* object = layout->Object(layout->firstUav + u);
            if (IsKindOf(&GpuView::s_runtimeType, object))
                RequestViewState(static_cast<const GpuView*>(object));
        }
}

bool NativeCommandContext::PrepareDraw()
{
    if (m_list == nullptr)
        return false;
    const uint32_t topology = m_block.shaders[kShaderStageHull] != nullptr ? m_patchTopology : m_topology;
    if (topology != m_topologySent) {
        m_list->IASetPrimitiveTopology(topology);
        m_topologySent = topology;
    }
    if (!ApplyGraphicsState())
        return false;
    FlushBarriers();
    return true;
}

bool NativeCommandContext::TwoSidedSecondPass()
{
    const uint64_t word = m_block.rasterizerWord;
    if (((word >> 8) & 1) == 0 || ((word >> 2) & 1) != 0 || m_list == nullptr)
        return false;
    // The first pass culled the face bit 9 names; this one culls the other, with the word's bias.
    const uint64_t cullFront = ((word >> 9) & 1) != 0 ? 0 : 1;
    m_block.rasterizerWord = (word & ~((1ull << 8) | (1ull << 9) | (1ull << 3))) | (1ull << 2) | (cullFront << 3);
    host::gpu::PipelineState* pipeline = nullptr;
    const GpuShader* vertex = m_block.shaders[kShaderStageVertex];
    RootSignatureRecord record;
    if (vertex != nullptr && vertex->PipelineMap() != nullptr && m_rootSignatures != nullptr &&
        m_rootSignatures->Get(&record, m_builder) && record.rootSignature != nullptr)
        pipeline = PipelineCache::Instance().GetGraphicsPipeline(*vertex->PipelineMap(), record, m_block);
    m_block.rasterizerWord = word & ~0xE000ull;
    m_pipelineDirty = true;
    if (pipeline == nullptr) {
        ReportMissingPipeline();
        return false;
    }
    if (pipeline != m_pipeline)
        m_list->SetPipelineState(pipeline);
    m_pipeline = pipeline;
    return true;
}

void NativeCommandContext::Draw(const DrawPacket& packet)
{
    if (!PrepareDraw())
        return;
    m_list->DrawInstanced(packet.vertexCount, 1, packet.startVertex, 0);
    IssueUavBarriers();
    if (TwoSidedSecondPass()) {
        m_list->DrawInstanced(packet.vertexCount, 1, packet.startVertex, 0);
        IssueUavBarriers();
    }
}

void NativeCommandContext::DrawIndexed(const DrawIndexedPacket& packet)
{
    if (!PrepareDraw())
        return;
    m_list->DrawIndexedInstanced(packet.indexCount, 1, packet.startIndex, packet.baseVertex, 0);
    IssueUavBarriers();
    if (TwoSidedSecondPass()) {
        m_list->DrawIndexedInstanced(packet.indexCount, 1, packet.startIndex, packet.baseVertex, 0);
        IssueUavBarriers();
    }
}

void NativeCommandContext::DrawInstanced(const DrawInstancedPacket& packet)
{
    if (!PrepareDraw())
        return;
    m_list->DrawInstanced(packet.vertexCount, packet.instanceCount, packet.startVertex, 0);
    IssueUavBarriers();
    if (TwoSidedSecondPass()) {
        m_list->DrawInstanced(packet.vertexCount, packet.instanceCount, packet.startVertex, 0);
        IssueUavBarriers();
    }
}

void NativeCommandContext::DrawIndexedInstanced(const DrawIndexedInstancedPacket& packet)
{
    if (!PrepareDraw())
        return;
    m_list->DrawIndexedInstanced(packet.indexCount, packet.instanceCount, packet.startIndex, 0, 0);
    IssueUavBarriers();
    if (TwoSidedSecondPass()) {
        m_list->DrawIndexedInstanced(packet.indexCount, packet.instanceCount, packet.startIndex, 0, 0);
        IssueUavBarriers();
    }
}

void NativeCommandContext::IssueIndirect(const host::gpu::CommandSignature* signature, const void* buffer,
                                         uint32_t offset)
{
    const auto* arguments = static_cast<const GpuBufferImpl*>(buffer);
    host::gpu::Resource* resource = arguments != nullptr ? arguments->NativeResource() : nullptr;
    if (resource == nullptr || signature == nullptr)
        return;
    RequestState(TrackerOf(arguments), ResourceStateTracker::kAllSubresources, host::gpu::kStateIndirectArgument);
    FlushBarriers();
    m_list->ExecuteIndirect(signature, 1, resource, offset, nullptr, 0);
    IssueUavBarriers();
}

void NativeCommandContext::DrawIndirect(const DrawIndirectPacket& packet)
{
    if (!PrepareDraw())
        return;
    IssueIndirect(m_signatures[0], packet.argumentBuffer, packet.argumentOffset);
    if (TwoSidedSecondPass())
        IssueIndirect(m_signatures[0], packet.argumentBuffer, packet.argumentOffset);
}

void NativeCommandContext::DrawIndexedIndirect(const DrawIndirectPacket& packet)
{
    if (!PrepareDraw())
        return;
    IssueIndirect(m_signatures[1], packet.argumentBuffer, packet.argumentOffset);
    if (TwoSidedSecondPass())
        IssueIndirect(m_signatures[1], packet.argumentBuffer, packet.argumentOffset);
}

void NativeCommandContext::Dispatch(const DispatchPacket& packet)
{
    if (!ApplyComputeState())
        return;
    FlushBarriers();
    m_list->Dispatch(packet.x, packet.y, packet.z);
    IssueUavBarriers();
}

void NativeCommandContext::DispatchIndirect(const DispatchIndirectPacket& packet)
{
    if (ApplyComputeState())
        IssueIndirect(m_signatures[2], packet.argumentBuffer, packet.argumentOffset);
}

void NativeCommandContext::ClearRenderTarget(const ClearRenderTargetPacket& packet)
{
    const auto* view = static_cast<const GpuView*>(packet.view);
    if (view == nullptr || m_list == nullptr)
        return;
    RequestViewState(view);
    FlushBarriers();
    m_list->ClearRenderTargetView(view->CpuHandle(m_parity), packet.color, 0, nullptr);
}

void NativeCommandContext::ClearDepthStencil(const ClearDepthStencilPacket& packet)
{
    const auto* view = static_cast<const GpuView*>(packet.view);
    if (view == nullptr || m_list == nullptr)
        return;
    RequestViewState(view);
    FlushBarriers();
    // Reversed-depth views clear to the mirrored value.
    const float depth = ((view->Format() >> 12) & 0xF) == 0xA ? 1.0f - packet.depth : packet.depth;
    m_list->ClearDepthStencilView(view->CpuHandle(m_parity), packet.clearFlags, depth, packet.stencil, 0, nullptr);
}


bool NativeCommandContext::BeginCommandList(const TranslationFrame& frame)
{
    m_workerEvents = frame.workerEvents;
    m_workerCount = frame.workerEvents != nullptr ? frame.workerCount : 0;
    if (m_list == nullptr || m_list->IsClosed())
        return false;
    if (m_barriers != nullptr) {
        m_barriers->SetCommandList(m_list);
        m_barriers->SetWorkerByte(static_cast<uint8_t>(m_workerIndex + 1));
    }
    m_parity = frame.parity & 1;
    m_ringBuffers = frame.ringBuffers;
    m_overflowBuffers = frame.overflowBuffers;
    m_overflowBlocks = frame.overflowBlocks;
    m_overflowBlockCount = frame.overflowBlocks != nullptr ? frame.overflowBlockCount : 0;
    m_variableRate = m_variableRateSupported;
    m_rateImages = m_rateImageSupported;
    m_uavBarrierCount = 0;
    if (m_workerIndex == 0) {
        CopyFrameUploads(frame);
        BeginBindlessUpdate();
        if (m_queries != nullptr)
            m_queries->BeginWorkerList(m_list);
    }
    // Every list starts without heaps: the first table sets them.
    m_heapsSent[0] = m_heapsSent[1] = nullptr;
    if (m_tables != nullptr) {
        m_tables->SetChunk({}, {}, 0);
        m_tables->ClearStagedTables();
    }
    const host::gpu::Rect full{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    m_list->RSSetScissorRects(1, &full);
    if (m_defaultValues != nullptr)
        m_list->IASetVertexBuffers(kDefaultValueSlot, 1, &m_defaultValueView);
    m_blendFactor[0] = m_blendFactor[1] = m_blendFactor[2] = m_blendFactor[3] = 1.0f;
    m_topology = host::gpu::kTopologyTriangleList;
    m_patchTopology = 33;
    m_boundSet = nullptr;
    m_boundRecords = nullptr;
    m_counters.clear();
    m_shadingRateImage = nullptr;
    if (m_workerIndex == 0) {
        if (m_streaming != nullptr)
            m_streaming->BeginFrameFeedback();
        ClearFeedback();
    }
    return true;
}

int32_t NativeCommandContext::EndCommandList()
{
    if (m_lastWorker)
        StreamingFeedbackPass();
    if (m_workerIndex == 0 && m_streaming != nullptr)
        m_streaming->WaitForPass();
    if (m_queries != nullptr && m_list != nullptr)
        m_queries->ResolvePending(m_list, m_workerIndex);
    FlushBarriers();
    m_overflowBlocks = nullptr;
    m_overflowBlockCount = 0;
    m_viewCache.Age();
    if (m_workerEvents == nullptr)
        return 0;
    MeetOtherWorkers();
    return HandOffAndClose();
}

CallbackRecord NativeCommandContext::GetNativeInfo()
{
    return {nullptr, m_workerIndex, 2, m_list};
}
