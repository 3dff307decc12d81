// The native command context's built-in passes over textures: region copies into or out of
// depth textures (drawn, since the copy engine cannot write or read depth as colour), compute
// copies of texture regions, scaled depth copies, and the end-of-frame streaming feedback pass
// with worker 0's clear of its feedback bits. Every pass leaves the context's own state to be
// sent again afterwards.
#include "gpu/NativeCommandContext.h"

#include "gpu/DescriptorTableStaging.h"
#include "gpu/GpuDevice.h"
#include "gpu/Upscaler.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCopyOperand.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/object/GpuResource.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kPassViewDimension = 4;  // 2D array views of one mip
constexpr uint32_t kDepthFamily16 = 0x02;
constexpr uint32_t kDepthFamily32 = 0x04;
constexpr uint32_t kDepthFamily32Stencil = 0x0F;
constexpr uint32_t kTwoChannelFamily = 0x05;

// The texture implementation behind a packet's resource; null for buffers and anything else.
const GpuTextureImpl* TextureOf(const void* implementation)
{
    const auto* resource = static_cast<const GpuResourceImpl*>(implementation);
    if (resource == nullptr || resource->Owner() == nullptr || resource->Owner()->Kind() != GpuObjectKind::kTexture)
        return nullptr;
    return static_cast<const GpuTextureImpl*>(resource);
}

bool IsDepthTexture(const GpuTextureImpl* texture)
{
    return texture != nullptr && (texture->Desc().bindFlags & kGpuBindDepthStencil) != 0;
}

uint32_t FamilyOf(const GpuTextureImpl& texture)
{
    return GpuFormatFamily(WidenGpuFormat(texture.Desc().format));
}

// The format a pass reads a texture through: depth as its single channel, others as they are.
uint32_t ReadFormat(const GpuTextureImpl& texture, const host::gpu::Resource& native)
{
    if (!IsDepthTexture(&texture))
        return native.GetDesc().format;
    switch (FamilyOf(texture)) {
    case kDepthFamily16: return host::gpu::kFormatR16Unorm;
    case kDepthFamily32: return host::gpu::kFormatR32Float;
    case kDepthFamily32Stencil: return host::gpu::kFormatR32FloatX8X24Typeless;
    default: return native.GetDesc().format;
    }
}

// The depth format a pass writes a depth texture through; 0 when it cannot.
uint32_t DepthWriteFormat(const GpuTextureImpl& texture)
{
    switch (FamilyOf(texture)) {
    case kDepthFamily16: return host::gpu::kFormatD16Unorm;
    case kDepthFamily32: return host::gpu::kFormatD32Float;
    default: return 0;
    }
}

host::gpu::ViewDesc SliceView(uint32_t format, uint32_t mip, uint32_t slice, uint32_t slices = 1)
{
    host::gpu::ViewDesc view;
    view.format = format;
    view.viewDimension = kPassViewDimension;
    view.firstElementOrMip = mip;
    view.countOrMipLevels = 1;
    view.firstArraySlice = slice;
    view.arraySize = slices;
    return view;
}

uint32_t MipsOf(const host::gpu::Resource& resource)
{
    return std::max<uint32_t>(1, resource.GetDesc().mipLevels);
}

uint32_t SlicesOf(const host::gpu::Resource& resource)
{
    return std::max<uint32_t>(1, resource.GetDesc().depthOrArraySize);
}

}  // namespace

void NativeCommandContext::SetViewSource(std::unique_ptr<DescriptorViewSource> source)
{
    m_viewCache.SetSource(source.get());
    m_viewSource = std::move(source);
}

host::gpu::CpuDescriptorHandle NativeCommandContext::CachedView(uint32_t kind, host::gpu::Resource* resource,
                                                                const host::gpu::ViewDesc& desc)
{
    if (m_viewSource == nullptr || resource == nullptr)
        return {};
    int32_t index = -1;
    switch (static_cast<DescriptorViewSource::Kind>(kind)) {
    case DescriptorViewSource::Kind::kRenderTarget: index = m_viewCache.GetRenderTargetView(resource, desc); break;
    case DescriptorViewSource::Kind::kDepthStencil: index = m_viewCache.GetDepthStencilView(resource, desc); break;
    case DescriptorViewSource::Kind::kShaderResource: index = m_viewCache.GetShaderResourceView(resource, desc); break;
    case DescriptorViewSource::Kind::kUnorderedAccess: index = m_viewCache.GetUnorderedAccessView(resource, desc); break;
    }
    return index >= 0 ? m_viewSource->Handle(index) : host::gpu::CpuDescriptorHandle{};
}

void NativeCommandContext::RunPixelPass(const PixelPass& pass)
{
    if (m_list == nullptr || pass.pipeline == nullptr || pass.root == nullptr || pass.source.ptr == 0 ||
        (pass.colour.ptr == 0 && pass.depth.ptr == 0))
        return;
    host::gpu::GpuDescriptorHandle table;
    if (!UploadDescriptors(&table, &pass.source, 1))
        return;
    FlushBarriers();
    m_list->SetGraphicsRootSignature(pass.root->rootSignature);
    m_list->SetPipelineState(pass.pipeline);
    m_list->SetGraphicsRoot32BitConstants(0, 4, pass.constants, 0);
    m_list->SetGraphicsRootDescriptorTable(1, table);
    const host::gpu::Viewport& v = pass.viewport;
    const host::gpu::Rect scissor{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                                  static_cast<int32_t>(v.x + v.width), static_cast<int32_t>(v.y + v.height)};
    m_list->RSSetViewports(1, &pass.viewport);
    m_list->RSSetScissorRects(1, &scissor);
    m_list->OMSetRenderTargets(pass.colour.ptr != 0 ? 1 : 0, pass.colour.ptr != 0 ? &pass.colour : nullptr, false,
                               pass.depth.ptr != 0 ? &pass.depth : nullptr);
    if (m_variableRate) {
        m_list->RSSetShadingRate(0, nullptr);
        if (m_rateImages)
            m_list->RSSetShadingRateImage(nullptr);
    }
    m_list->IASetPrimitiveTopology(host::gpu::kTopologyTriangleList);
    m_list->DrawInstanced(3, 1, 0, 0);
    RestoreAfterBuiltInPass();
}

bool NativeCommandContext::DrawDepthCopy(const CopyTextureRegionPacket& packet)
{
    const GpuTextureImpl* to = TextureOf(packet.destination);
    const GpuTextureImpl* from = TextureOf(packet.source);
    const bool toDepth = IsDepthTexture(to);
    if (!toDepth && !IsDepthTexture(from))
        return false;
    ResourceStateTracker* toTracker = nullptr;
    ResourceStateTracker* fromTracker = nullptr;
    host::gpu::Resource* toNative = NativeOperandOf(packet.destination, m_parity, &toTracker);
    host::gpu::Resource* fromNative = NativeOperandOf(packet.source, m_parity, &fromTracker);
    // Only texture to texture can be drawn.
    if (to == nullptr || from == nullptr || toNative == nullptr || fromNative == nullptr)
        return true;
    const uint32_t toMip = packet.destinationSubresource % MipsOf(*toNative);
    const uint32_t toSlice = packet.destinationSubresource / MipsOf(*toNative);
    const uint32_t fromMip = packet.sourceSubresource % MipsOf(*fromNative);
    const uint32_t fromSlice = packet.sourceSubresource / MipsOf(*fromNative);
    PixelPass pass;
    pass.root = &m_builtInRoots[kRootPixelCopy];
    if (toDepth) {
        const uint32_t format = DepthWriteFormat(*to);
        if (format == 0)
            return true;
        pass.pipeline = m_builtIns[FamilyOf(*to) == kDepthFamily16 ? kDepthWrite16 : kDepthWrite32];
        pass.depth = CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kDepthStencil), toNative,
                                SliceView(format, toMip, toSlice));
    } else {
        // Depth read into one of the three colour formats the copy pipelines write.
        switch (to->Desc().format) {
        case 0x26140: pass.pipeline = m_builtIns[kColourCopyR16F]; break;
        case 0x56250: pass.pipeline = m_builtIns[kColourCopyR16G16F]; break;
        case 0xC6460: pass.pipeline = m_builtIns[kColourCopyRgba16F]; break;
        default: return true;
        }
        pass.colour = CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kRenderTarget), toNative,
                                 SliceView(toNative->GetDesc().format, toMip, toSlice));
    }
    pass.source = CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kShaderResource), fromNative,
                             SliceView(ReadFormat(*from, *fromNative), fromMip, fromSlice));
    const uint32_t width = packet.box[3] > packet.box[0] ? packet.box[3] - packet.box[0] : 0;
    const uint32_t height = packet.box[4] > packet.box[1] ? packet.box[4] - packet.box[1] : 0;
    if (width == 0 || height == 0)
        return true;
    pass.viewport = {static_cast<float>(packet.x), static_cast<float>(packet.y), static_cast<float>(width),
                     static_cast<float>(height), 0.0f, 1.0f};
    // The source origin relative to the destination's.
    pass.constants[0] = static_cast<int32_t>(packet.box[0]) - static_cast<int32_t>(packet.x);
    pass.constants[1] = static_cast<int32_t>(packet.box[1]) - static_cast<int32_t>(packet.y);
    const uint32_t toSub = packet.destinationSubresource;
    const uint32_t fromSub = packet.sourceSubresource;
    const uint32_t toBefore =
        RequestState(toTracker, toSub, toDepth ? host::gpu::kStateDepthWrite : host::gpu::kStateRenderTarget);
    const uint32_t fromBefore = RequestState(
        fromTracker, fromSub, host::gpu::kStatePixelShaderResource | host::gpu::kStateNonPixelShaderResource);
    RunPixelPass(pass);
    RestoreState(toTracker, toSub, toBefore);
    RestoreState(fromTracker, fromSub, fromBefore);
    return true;
}

void NativeCommandContext::ComputeCopy(const void* source, const void* target, uint32_t width, uint32_t height,
                                       uint32_t x, uint32_t y, uint32_t sourceMip, uint32_t targetMip,
                                       bool wholeResources)
{
    const GpuTextureImpl* from = TextureOf(source);
    const GpuTextureImpl* to = TextureOf(target);
    ResourceStateTracker* toTracker = nullptr;
    ResourceStateTracker* fromTracker = nullptr;
    host::gpu::Resource* toNative = NativeOperandOf(target, m_parity, &toTracker);
    host::gpu::Resource* fromNative = NativeOperandOf(source, m_parity, &fromTracker);
    host::gpu::PipelineState* pipeline = m_builtIns[kComputeCopyPipeline];
    if (m_list == nullptr || from == nullptr || to == nullptr || toNative == nullptr || fromNative == nullptr ||
        pipeline == nullptr || width == 0 || height == 0)
        return;
    if (sourceMip >= MipsOf(*fromNative) || targetMip >= MipsOf(*toNative))
        return;
    const uint32_t slices = wholeResources ? std::min(SlicesOf(*fromNative), SlicesOf(*toNative)) : 1;
    const uint32_t writeFormat = FamilyOf(*to) == kTwoChannelFamily && !IsDepthTexture(to)
                                     ? host::gpu::kFormatR16G16Unorm
                                     : toNative->GetDesc().format;
    const host::gpu::CpuDescriptorHandle views[2] = {
        CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kShaderResource), fromNative,
                   SliceView(ReadFormat(*from, *fromNative), sourceMip, 0, slices)),
        CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kUnorderedAccess), toNative,
                   SliceView(writeFormat, targetMip, 0, slices))};
    host::gpu::GpuDescriptorHandle table;
    if (views[0].ptr == 0 || views[1].ptr == 0 || !UploadDescriptors(&table, views, 2))
        return;
    // Several slices move whole resources; one slice only the subresources it addresses.
    const uint32_t toSub = slices > 1 ? ResourceStateTracker::kAllSubresources : targetMip;
    const uint32_t fromSub = slices > 1 ? ResourceStateTracker::kAllSubresources : sourceMip;
    const uint32_t toBefore = RequestState(toTracker, toSub, host::gpu::kStateUnorderedAccess);
    const uint32_t fromBefore = RequestState(fromTracker, fromSub, host::gpu::kStateNonPixelShaderResource);
    FlushBarriers();
    m_list->SetComputeRootSignature(m_builtInRoots[kRootComputeCopy].rootSignature);
    m_list->SetPipelineState(pipeline);
    const uint32_t constants[4] = {x, y, 0, 0};
    m_list->SetComputeRoot32BitConstants(0, 4, constants, 0);
    m_list->SetComputeRootDescriptorTable(1, table);
    m_list->SetComputeRootDescriptorTable(2, {table.ptr + m_tables->ResourceIncrement()});
    m_list->Dispatch(width, height, slices);
    RestoreState(toTracker, toSub, toBefore);
    RestoreState(fromTracker, fromSub, fromBefore);
    RestoreAfterBuiltInPass();
}

void NativeCommandContext::ScaledDepthCopy(const RegionTransferPacket& packet)
{
    const GpuTextureImpl* to = TextureOf(packet.target);
    const GpuTextureImpl* from = TextureOf(packet.source);
    ResourceStateTracker* toTracker = nullptr;
    ResourceStateTracker* fromTracker = nullptr;
    host::gpu::Resource* toNative = NativeOperandOf(packet.target, m_parity, &toTracker);
    host::gpu::Resource* fromNative = NativeOperandOf(packet.source, m_parity, &fromTracker);
    if (!IsDepthTexture(to) || from == nullptr || toNative == nullptr || fromNative == nullptr)
        return;
    const uint32_t format = DepthWriteFormat(*to);
    if (format == 0)
        return;
    const host::gpu::ResourceDesc& toDesc = toNative->GetDesc();
    const uint32_t left = std::min<uint32_t>(uint32_t{packet.x} * 8, static_cast<uint32_t>(toDesc.width));
    const uint32_t top = std::min<uint32_t>(uint32_t{packet.y} * 8, toDesc.height);
    const uint32_t width = std::min<uint32_t>(uint32_t{packet.width} * 8, static_cast<uint32_t>(toDesc.width) - left);
    const uint32_t height = std::min<uint32_t>(uint32_t{packet.height} * 8, toDesc.height - top);
    if (width == 0 || height == 0)
        return;
    // A larger source keeps the farthest of the depths each pixel covers; otherwise the nearest
    // texel is taken.
    const host::gpu::ResourceDesc& fromDesc = fromNative->GetDesc();
    const bool reduce = fromDesc.width > width || fromDesc.height > height;
    const bool sixteen = FamilyOf(*to) == kDepthFamily16;
    PixelPass pass;
    pass.root = &m_builtInRoots[kRootPixelCopySampler];
    pass.pipeline = m_builtIns[reduce ? (sixteen ? kScaledDepthB16 : kScaledDepthB32)
                                      : (sixteen ? kScaledDepthA16 : kScaledDepthA32)];
    pass.depth = CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kDepthStencil), toNative,
                            SliceView(format, 0, 0));
    pass.source = CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kShaderResource), fromNative,
                             SliceView(ReadFormat(*from, *fromNative), 0, 0));
    pass.viewport = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                     static_cast<float>(height), 0.0f, 1.0f};
    pass.constants[0] = -static_cast<int32_t>(left);
    pass.constants[1] = -static_cast<int32_t>(top);
    const uint32_t toBefore = RequestState(toTracker, 0, host::gpu::kStateDepthWrite);
    const uint32_t fromBefore =
        RequestState(fromTracker, 0, host::gpu::kStatePixelShaderResource | host::gpu::kStateNonPixelShaderResource);
    RunPixelPass(pass);
    RestoreState(toTracker, 0, toBefore);
    RestoreState(fromTracker, 0, fromBefore);
}

void NativeCommandContext::CopyTexture(const RegionTransferPacket& packet)
{
    if (packet.mode == 1) {
        ScaledDepthCopy(packet);
        return;
    }
    ComputeCopy(packet.source, packet.target, packet.width, packet.height, packet.x, packet.y, 0, 0, true);
}

void NativeCommandContext::CopyTextureScaled(const RegionTransferExplicitPacket& packet)
{
    ComputeCopy(packet.source, packet.target, packet.width, packet.height, packet.x, packet.y, packet.value0,
                packet.value1, false);
}

void NativeCommandContext::SetFeedbackViews(const GpuView* slotTable, const GpuView* slotFeedback,
                                            const GpuView* recordFeedback)
{
    m_feedbackViews[0] = slotTable;
    m_feedbackViews[1] = slotFeedback;
    m_feedbackViews[2] = recordFeedback;
}

void NativeCommandContext::ClearFeedback()
{
    for (uint32_t i = 1; i < 3; ++i) {
        if (m_feedbackViews[i] == nullptr)
            continue;
        ClearUavUintPacket clear{};
        clear.view = m_feedbackViews[i];
        ClearUnorderedAccessUint(clear);
    }
}

void NativeCommandContext::StreamingFeedbackPass()
{
    host::gpu::PipelineState* pipeline = m_builtIns[kStreamingFeedbackPipeline];
    if (m_list == nullptr || pipeline == nullptr || m_tables == nullptr)
        return;
    host::gpu::CpuDescriptorHandle views[3];
    for (uint32_t i = 0; i < 3; ++i) {
        if (m_feedbackViews[i] == nullptr)
            return;
        views[i] = m_feedbackViews[i]->CpuHandle(m_parity);
        if (views[i].ptr == 0)
            return;
    }
    host::gpu::GpuDescriptorHandle table;
    if (!UploadDescriptors(&table, views, 3))
        return;
    RequestViewState(m_feedbackViews[0], host::gpu::kStateNonPixelShaderResource);
    RequestViewState(m_feedbackViews[1]);
    RequestViewState(m_feedbackViews[2]);
    FlushBarriers();
    m_list->SetComputeRootSignature(m_builtInRoots[kRootComputeTwoTargets].rootSignature);
    m_list->SetPipelineState(pipeline);
    m_list->SetComputeRootDescriptorTable(0, table);
    m_list->SetComputeRootDescriptorTable(1, {table.ptr + m_tables->ResourceIncrement()});
    // One thread per bindless slot: 256 groups of 64.
    m_list->Dispatch(256, 1, 1);
    // The frame-end copies into the slot table and out of the records' bits (its read-back) find
    // the three buffers in COMMON.
    for (const GpuView* view : m_feedbackViews)
        if (view->Resource() != nullptr && view->Resource()->Implementation() != nullptr)
            RequestState(view->Resource()->Implementation()->StateTracker(), ResourceStateTracker::kAllSubresources,
                         host::gpu::kStateCommon);
    FlushBarriers();
    RestoreAfterBuiltInPass();
}

void NativeCommandContext::Upscale(const UpscalePacket& packet)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || m_list == nullptr)
        return;
    const uint32_t kind = device->AppliedUpscalerKind();
    UpscaleRenderParameters parameters;
    std::memcpy(&parameters, packet.parameters, sizeof(parameters));
    ResourceStateTracker* trackers[6] = {};
    host::gpu::Resource* natives[6] = {};
    const void* operands[6] = {packet.resources[0], packet.resources[1], packet.resources[2],
                               packet.resources[3], packet.optional[0], packet.optional[1]};
    for (uint32_t i = 0; i < 6; ++i)
        natives[i] = operands[i] != nullptr ? NativeOperandOf(operands[i], m_parity, &trackers[i]) : nullptr;
    if (natives[0] == nullptr || natives[1] == nullptr)
        return;
    uint32_t before[6] = {};
    before[0] = RequestState(trackers[0], ResourceStateTracker::kAllSubresources, host::gpu::kStateUnorderedAccess);
    for (uint32_t i = 1; i < 6; ++i)
        if (natives[i] != nullptr)
            before[i] = RequestState(trackers[i], ResourceStateTracker::kAllSubresources,
                                     host::gpu::kStatePixelShaderResource | host::gpu::kStateNonPixelShaderResource);

    if (kind == 1) {
        const GpuTextureImpl* colour = TextureOf(packet.resources[1]);
        host::gpu::PipelineState* pipeline = m_builtIns[kComputeScalingPipeline];
        const host::gpu::CpuDescriptorHandle views[2] = {
            colour != nullptr ? CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kShaderResource),
                                           natives[1], SliceView(ReadFormat(*colour, *natives[1]), 0, 0))
                              : host::gpu::CpuDescriptorHandle{},
            CachedView(static_cast<uint32_t>(DescriptorViewSource::Kind::kUnorderedAccess), natives[0],
                       SliceView(natives[0]->GetDesc().format, 0, 0))};
        host::gpu::GpuDescriptorHandle table;
        if (pipeline != nullptr && views[0].ptr != 0 && views[1].ptr != 0 && UploadDescriptors(&table, views, 2)) {
            FlushBarriers();
            const GpuDeviceBase::UpscalerChoice& choice = device->GetUpscalerChoice();
            const float constants[8] = {static_cast<float>(choice.outputWidth),
                                        static_cast<float>(choice.outputHeight),
                                        static_cast<float>(parameters.renderWidth),
                                        static_cast<float>(parameters.renderHeight),
                                        parameters.jitterOffset[0] + 0.5f,
                                        parameters.jitterOffset[1] + 0.5f,
                                        0.0f,
                                        0.0f};
            m_list->SetComputeRootSignature(m_builtInRoots[kRootComputeScaling].rootSignature);
            m_list->SetPipelineState(pipeline);
            m_list->SetComputeRoot32BitConstants(0, 8, constants, 0);
            m_list->SetComputeRootDescriptorTable(1, table);
            m_list->SetComputeRootDescriptorTable(2, {table.ptr + m_tables->ResourceIncrement()});
            m_list->Dispatch((static_cast<uint32_t>(choice.outputWidth) + 7) / 8,
                             (static_cast<uint32_t>(choice.outputHeight) + 7) / 8, 1);
        }
    } else if (kind < Upscaler::kSlotCount) {
        if (Upscaler* upscaler = device->GetUpscaler(kind)) {
            FlushBarriers();
            UpscaleInputs inputs;
            inputs.commandList = m_list;
            inputs.settings = &upscaler->AppliedSettings();
            inputs.output = natives[0];
            inputs.color = natives[1];
            inputs.depth = natives[2];
            inputs.motionVectors = natives[3];
            inputs.optional[0] = natives[4];
            inputs.optional[1] = natives[5];
            inputs.renderParameters = &parameters;
            upscaler->Evaluate(inputs);
        }
    }
    for (uint32_t i = 0; i < 6; ++i)
        if (natives[i] != nullptr)
            RestoreState(trackers[i], ResourceStateTracker::kAllSubresources, before[i]);
    ResetState();
}

void NativeCommandContext::UpscaleExternal(const UpscaleExternalPacket& packet)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || m_list == nullptr)
        return;
    Upscaler* upscaler = device->GetUpscaler(device->AppliedUpscalerKind());
    if (upscaler == nullptr)
        return;
    FlushBarriers();
    auto* output = static_cast<host::gpu::Resource*>(upscaler->FinishExternal(m_list));
    // Foreign code recorded on the list: every state is sent again.
    ResetState();
    ResourceStateTracker* tracker = nullptr;
    host::gpu::Resource* target =
        packet.resource != nullptr ? NativeOperandOf(packet.resource, m_parity, &tracker) : nullptr;
    if (output == nullptr || target == nullptr)
        return;
    const host::gpu::ResourceDesc& from = output->GetDesc();
    const host::gpu::ResourceDesc& to = target->GetDesc();
    if (from.format != to.format || from.width != to.width || from.height != to.height ||
        from.mipLevels != to.mipLevels || from.depthOrArraySize != to.depthOrArraySize)
        return;
    // The target is tracked like every texture; the output is the upscaler's own and leaves
    // COMMON for the copy and returns.
    const uint32_t before = RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateCopyDest);
    FlushBarriers();
    host::gpu::ResourceBarrier barrier;
    barrier.resource = output;
    barrier.stateBefore = host::gpu::kStateCommon;
    barrier.stateAfter = host::gpu::kStateCopySource;
    m_list->ResourceBarrier(1, &barrier);
    m_list->CopyResource(target, output);
    std::swap(barrier.stateBefore, barrier.stateAfter);
    m_list->ResourceBarrier(1, &barrier);
    RestoreState(tracker, ResourceStateTracker::kAllSubresources, before);
}
