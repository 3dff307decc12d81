// The translation of one worker's share of a frame's merged packet list: the cached state, the
// state application of draws and dispatches, and the dispatch of every packet type to its
// command-context operation.
#include "gpu/RenderWorkerContext.h"

#include "gpu/CallbackPacket.h"
#include "gpu/TranslationShare.h"
#include "gpu/commands/GpuPacketMerge.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/commands/RecorderState.h"
#include "gpu/state/DrawStateWords.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kDepthStencilIgnored = 0x1FE0ull | (1ull << 32);
constexpr uint64_t kRasterizerIgnored = 0xE000ull;
constexpr uint64_t kDepthBiasSigns = (1ull << 31) | (1ull << 47) | (1ull << 63);
constexpr uint32_t kComputeStages = 32;
constexpr uint32_t kUavBindingBytes = 16;
constexpr float kBlendFactorTolerance = 1.1920929e-7f;

bool IsDepthBiasFormat(uint32_t format)
{
    switch (format) {
    case 37200: case 37472: case 299344: case 303440: case 1020512: case 1024608:
        return true;
    default:
        return false;
    }
}

// Mirrors the comparison field (bits 2-4, the function minus 1) for reversed depth.
uint64_t MirrorDepthComparison(uint64_t word)
{
    const uint64_t field = (word >> 2) & 7;
    uint64_t mirrored = field;
    switch (field) {
    case 1: mirrored = 4; break;
    case 4: mirrored = 1; break;
    case 3: mirrored = 6; break;
    case 6: mirrored = 3; break;
    default: break;
    }
    return (word & ~(7ull << 2)) | (mirrored << 2);
}

bool SameFactor(const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= kBlendFactorTolerance))
            return false;
    return true;
}

template <class Packet>
const Packet& As(const void* packet)
{
    return *static_cast<const Packet*>(packet);
}

}  // namespace

void RenderWorkerContext::ResetCache(CommandContext& context)
{
    context.ResetState();
    const bool reversed = m_cache.reversedDepth;
    const uint32_t biasFormat = m_cache.depthBiasFormat;
    const bool overflow = m_cache.commandOverflow;
    m_cache.Reset();
    m_cache.reversedDepth = reversed;
    m_cache.depthBiasFormat = biasFormat;
    m_cache.commandOverflow = overflow;
}

bool RenderWorkerContext::UavDataDiffers(const void* set, const uint8_t* data, const uint8_t* cached, bool haveCached,
                                         const CommandContext& context) const
{
    if (!haveCached)
        return true;
    const uint32_t count = context.TargetSetUavCount(set);
    if (count == 0)
        return false;
    if (data == nullptr || cached == nullptr)
        return data != cached;
    return std::memcmp(data, cached, size_t{count} * kUavBindingBytes) != 0;
}

void RenderWorkerContext::ApplyDepthStencil(CommandContext& context, uint64_t word)
{
    if (m_cache.reversedDepth)
        word = MirrorDepthComparison(word);
    if ((word & ~kDepthStencilIgnored) != (m_cache.depthStencilWord & ~kDepthStencilIgnored)) {
        context.SetDepthStencilState(word);
        m_cache.depthStencilWord = word;
    }
}

void RenderWorkerContext::ApplyRasterizer(CommandContext& context, uint64_t word)
{
    if (m_cache.reversedDepth)
        word ^= kDepthBiasSigns;
    word = (word & ~(3ull << 11)) | (uint64_t{m_cache.depthBiasFormat} << 11);
    if ((word & ~kRasterizerIgnored) != (m_cache.rasterizerWord & ~kRasterizerIgnored)) {
        context.SetRasterizerState(word);
        m_cache.rasterizerWord = word;
    }
}

void RenderWorkerContext::SetDefaultState(CommandContext& context)
{
    const uint32_t blend = RecorderState::kDefaultBlendWord;
    if (!(m_cache.blendCount == 0 && m_cache.blendWords[0] == (blend & 0x7FFFFFFFu))) {
        context.SetBlendState(blend, nullptr);
        m_cache.blendWords[0] = blend & 0x7FFFFFFFu;
        m_cache.blendCount = 0;
    }
    ApplyDepthStencil(context, kDepthOffDepthStencilWord);
    ApplyRasterizer(context, RecorderState::kDefaultRasterizerWord);
}

void RenderWorkerContext::ApplyState(CommandContext& context, const DrawStateBlock& state, uint32_t a, uint32_t b)
{
    const uint32_t flags = state.flags;
    const void* set = state.renderTargetLayout;
    const uint8_t* data = state.stateData;
    const uint8_t* uavData = data != nullptr ? data + state.uavBlockOffset : nullptr;
    bool pending = false;
    // 1. Render targets.
    if (set != m_cache.targets) {
        context.TargetsChanged(set, a, b);
        pending = true;
    } else if (set != nullptr && context.TargetSetKind(set) == 2 &&
               UavDataDiffers(set, uavData, m_cache.targetData, m_cache.haveTargetData, context)) {
        context.TargetsChanged(set, a, b);
        pending = true;
    }
    // 2. Per-draw bindings.
    if ((state.stageBits & 0x60) != 0 && data != nullptr)
        for (int16_t offset : state.stageOffsets)
            if (offset != -1)
                context.PerDrawBinding(data + offset);
    // 3. Shader stages.
    const uint32_t stages = flags & 0x3F;
    if (stages != m_cache.stageMask) {
        if (stages == kComputeStages) {
            m_cache.targets = nullptr;
            m_cache.haveTargetData = false;
        }
        if (m_cache.stageMask == kComputeStages) {
            m_cache.computeTargets = nullptr;
            m_cache.haveComputeData = false;
        }
        context.SetShaderStageMask(stages);
        m_cache.stageMask = stages;
    }
    // 4. Targets.
    if (pending) {
        m_cache.reversedDepth = false;
        m_cache.depthBiasFormat = 0;
        const uint32_t depthFormat = set != nullptr ? context.TargetSetDepthFormat(set) : 0;
        if (depthFormat != 0) {
            m_cache.reversedDepth = ((depthFormat >> 12) & 0xF) == 0xA;
            m_cache.depthBiasFormat = IsDepthBiasFormat(depthFormat) ? 1 : 0;
        }
        const uint32_t kind = set != nullptr ? context.TargetSetKind(set) : 1;
        if (kind == 2)
            context.SetRenderTargetsAndUavs(set, uavData);
        else if (kind == 3)
            context.ClearTargetFormats(set);
        else
            context.SetRenderTargets(set);
        m_cache.targets = set;
        m_cache.targetData = uavData;
        m_cache.haveTargetData = true;
    }
    // 5. Shading rate.
    const uint32_t rate = flags >> 22;
    uint64_t image = 0;
    if (state.shadingRateOffset != DrawStateBlock::kNoShadingRate && data != nullptr)
        std::memcpy(&image, data + state.shadingRateOffset, 8);
    if (rate != m_cache.shadingRate || image != m_cache.shadingRateImage) {
        context.SetShadingRate(rate, image);
        m_cache.shadingRate = rate;
        m_cache.shadingRateImage = image;
    }
    // 6. Topology.
    const uint32_t topology = (flags >> 12) & 0x3FF;
    if (topology != m_cache.topology) {
        context.SetPrimitiveTopology(topology);
        m_cache.topology = topology;
    }
    // 7. Index buffer.
    if (state.indexBuffer != m_cache.indexBuffer) {
        context.SetIndexBuffer(state.indexBuffer);
        m_cache.indexBuffer = state.indexBuffer;
    }
    // 8. Shaders, always.
    context.SetGraphicsShaders(state, a, b);
    // 9. Blend.
    ApplyBlend(context, state);
    // 10, 11. Depth-stencil and raster words.
    ApplyDepthStencil(context, state.depthStencilWord);
    ApplyRasterizer(context, state.rasterizerWord);
    // 12. Scissor.
    if (((state.rasterizerWord >> 4) & 1) != 0 && data != nullptr) {
        int32_t rect[4];
        std::memcpy(rect, data + state.scissorOffset, sizeof(rect));
        if (std::memcmp(rect, m_cache.scissor, sizeof(rect)) != 0) {
            context.SetScissorRect(rect);
            std::memcpy(m_cache.scissor, rect, sizeof(rect));
        }
    }
}

void RenderWorkerContext::ApplyBlend(CommandContext& context, const DrawStateBlock& state)
{
    const uint32_t control = state.blendWordOrHash;
    const bool haveFactor = (state.flags & RecorderState::kFlagBlendFactor) != 0 && state.stateData != nullptr;
    const float* factor = haveFactor ? reinterpret_cast<const float*>(state.stateData) : nullptr;
    const bool factorSame = factor == nullptr || SameFactor(factor, m_cache.blendFactor);
    if ((state.flags & RecorderState::kFlagBlendWords) != 0 && state.stateData != nullptr) {
        const uint32_t count = (state.flags >> 9) & 7;
        const auto* words = reinterpret_cast<const uint32_t*>(state.stateData + (haveFactor ? 16 : 0));
        bool same = control == m_cache.blendControl && count == m_cache.blendCount && factorSame;
        for (uint32_t i = 0; same && i < count; ++i)
            same = (words[i] & 0x7FFFFFFFu) == m_cache.blendWords[i];
        if (same)
            return;
        context.SetBlendStates(words, count, control, factor);
        for (uint32_t i = 0; i < count; ++i)
            m_cache.blendWords[i] = words[i] & 0x7FFFFFFFu;
        m_cache.blendCount = count;
        m_cache.blendControl = control;
    } else {
        if (m_cache.blendCount == 0 && (control & 0x7FFFFFFFu) == m_cache.blendWords[0] && factorSame)
            return;
        context.SetBlendState(control, factor);
        m_cache.blendWords[0] = control & 0x7FFFFFFFu;
        m_cache.blendCount = 0;
    }
    if (factor != nullptr)
        std::memcpy(m_cache.blendFactor, factor, sizeof(m_cache.blendFactor));
}

void RenderWorkerContext::ApplyComputeState(CommandContext& context, const void* set, const uint8_t* viewData,
                                            const uint8_t* bindingTable)
{
    bool pending = false;
    if (set != m_cache.computeTargets || !m_cache.haveComputeData ||
        (set != nullptr && context.TargetSetKind(set) == 2 &&
         UavDataDiffers(set, viewData, m_cache.computeData, m_cache.haveComputeData, context))) {
        context.TargetsChanged(set, 0, 0);
        pending = true;
    }
    context.PerDrawBinding(bindingTable);
    if (m_cache.stageMask != kComputeStages) {
        m_cache.targets = nullptr;
        m_cache.haveTargetData = false;
        context.SetShaderStageMask(kComputeStages);
        m_cache.stageMask = kComputeStages;
    }
    if (pending) {
        if (set != nullptr && context.TargetSetKind(set) == 2)
            context.SetUnorderedAccessTargets(set, viewData);
        m_cache.computeTargets = set;
        m_cache.computeData = viewData;
        m_cache.haveComputeData = true;
    }
    context.SetComputeShader(bindingTable);
}

void RenderWorkerContext::TranslatePacket(CommandContext& context, const void* packet)
{
    uint32_t type = 0;
    std::memcpy(&type, packet, 4);
    const auto* bytes = static_cast<const uint8_t*>(packet);
    switch (type) {
    case 0: context.ClearRenderTarget(As<ClearRenderTargetPacket>(packet)); break;
    case 1: context.ClearDepthStencil(As<ClearDepthStencilPacket>(packet)); break;
    case 2: context.ClearUnorderedAccessFloat(As<ClearUavFloatPacket>(packet)); break;
    case 3: context.ClearUnorderedAccessUint(As<ClearUavUintPacket>(packet)); break;
    case 4: {
        const auto& draw = As<DrawPacket>(packet);
        ApplyState(context, draw.state, 0, 0);
        context.Draw(draw);
        break;
    }
    case 5: {
        const auto& draw = As<DrawIndexedPacket>(packet);
        ApplyState(context, draw.state, draw.startIndex, draw.indexCount);
        context.DrawIndexed(draw);
        break;
    }
    case 6: {
        const auto& draw = As<DrawInstancedPacket>(packet);
        ApplyState(context, draw.state, 0, 0);
        context.DrawInstanced(draw);
        break;
    }
    case 7:
    case 10: {
        const auto& draw = As<DrawIndirectPacket>(packet);
        ApplyState(context, draw.state, 0, 0);
        if (type == 7)
            context.DrawIndirect(draw);
        else
            context.DrawIndexedIndirect(draw);
        break;
    }
    case 9: {
        const auto& draw = As<DrawIndexedInstancedPacket>(packet);
        ApplyState(context, draw.state, draw.startIndex, draw.indexCount);
        context.DrawIndexedInstanced(draw);
        break;
    }
    case 13: {
        const auto& dispatch = As<DispatchPacket>(packet);
        ApplyComputeState(context, dispatch.renderTargets, bytes + kDispatchHeadBytes, dispatch.bindingTable);
        context.Dispatch(dispatch);
        break;
    }
    case 14: {
        const auto& dispatch = As<DispatchIndirectPacket>(packet);
        ApplyComputeState(context, dispatch.renderTargets, bytes + kDispatchHeadBytes, dispatch.bindingTable);
        context.DispatchIndirect(dispatch);
        break;
    }
    case kCallbackPacketType: {
        const auto& callback = As<CallbackPacket>(packet);
        CallbackRecord record = context.GetNativeInfo();
        record.barrierBatchHolder = m_barrierBatchHolder;
        if (callback.function != nullptr)
            callback.function(callback.user, callback.Body(), record, callback.extra);
        if (callback.resetFlag != 0)
            ResetCache(context);
        break;
    }
    case 16: {
        const auto& present = As<PresentWindowPacket>(packet);
        context.CopyToBackBuffer(present.window);
        if (m_present.function != nullptr)
            m_present.function(m_present.context, present.window);
        break;
    }
    case 17: context.QueryCommand(As<QueryPacket>(packet)); break;
    case 18: context.PredicationCommand(As<PredicationPacket>(packet)); break;
    case 19: context.UavBarrierSuppression(As<ResourceScopePacket>(packet)); break;
    case 23: context.CopyTexture(As<RegionTransferPacket>(packet)); break;
    case 24: context.CopyTextureScaled(As<RegionTransferExplicitPacket>(packet)); break;
    case 25: context.CopyResource(As<CopyResourcePacket>(packet)); break;
    case 26: context.CopyTextureRegion(As<CopyTextureRegionPacket>(packet)); break;
    case 27:
    case 28:
    case 29: m_readbacks.Translate(context, packet); break;
    case 33: context.CopyBufferRegion(As<CopyBufferRegionPacket>(packet)); break;
    case 34: context.CopyBufferRegions(As<CopyBufferRegionsPacket>(packet)); break;
    case 35: context.Upscale(As<UpscalePacket>(packet)); break;
    case 36: context.UpscaleExternal(As<UpscaleExternalPacket>(packet)); break;
    default:
        // 20, 21, 22, 30, 31, 37 and unknown types do nothing (37 only marks split points).
        break;
    }
}

bool RenderWorkerContext::Translate(CommandContext& context, const TranslationFrame& frame, uint32_t workers)
{
    m_cache.commandOverflow = frame.commandOverflow;
    if (!context.BeginCommandList(frame)) {
        // The others wait at the end for every worker: this one must still arrive there.
        context.AbandonCommandList();
        return false;
    }
    uint32_t start = 0;
    uint32_t end = 0;
    ChooseTranslationShare(frame.entries, frame.count, m_worker, workers, &start, &end);
    ResetCache(context);
    SetDefaultState(context);
    for (uint32_t i = start; i < end; ++i) {
        if (frame.entries[i].packet == nullptr)
            continue;
        CountPacket();
        TranslatePacket(context, frame.entries[i].packet);
    }
    if (m_worker + 1 == workers)
        context.CopyToBackBuffer(nullptr);
    CompleteReadbacks();
    context.EndCommandList();
    CountTranslation();
    return true;
}
