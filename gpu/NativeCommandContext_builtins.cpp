// The native command context's built-in passes: the shaders, root signatures and pipelines it
// makes for itself, and mip-chain generation.
#include "gpu/NativeCommandContext.h"

#include "gpu/BuiltInRootSignatures.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/BuiltInKernels.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/Resource.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderBlobWriter.h"
#include "host/gpu/SwapChain.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t kMipViewDimension = 4;  // 2D array views

// A built-in graphics stage's blob: the vertex stages read nothing; the pixel stages read the
// four root constants at b0 and the source at t0 and write `outputs` targets.
std::vector<uint8_t> BuiltInGraphicsBlob(host::gpu::ShaderStage stage, const char* kernel, uint32_t outputs = 1)
{
    host::gpu::ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    if (stage == host::gpu::ShaderStage::kPixel) {
        content.bindings = {{host::gpu::ShaderBindingKind::kConstantBuffer, 0},
                            {host::gpu::ShaderBindingKind::kShaderResource, 0}};
        content.outputCount = outputs;
    }
    return host::gpu::WriteShaderBlob(content);
}

// A built-in compute stage's blob: root constants at b0 (when any), the source at t0 and
// `uavs` destinations from u0.
std::vector<uint8_t> ComputeBlob(const char* kernel, bool constants, uint32_t uavs)
{
    host::gpu::ShaderBlobContent content;
    content.stage = host::gpu::ShaderStage::kCompute;
    content.kernel = kernel;
    if (constants)
        content.bindings.push_back({host::gpu::ShaderBindingKind::kConstantBuffer, 0});
    content.bindings.push_back({host::gpu::ShaderBindingKind::kShaderResource, 0});
    for (uint32_t u = 0; u < uavs; ++u)
        content.bindings.push_back({host::gpu::ShaderBindingKind::kUnorderedAccess, static_cast<uint8_t>(u)});
    return host::gpu::WriteShaderBlob(content);
}

struct GraphicsBuiltIn {
    const char* vertex;
    const char* pixel;
    uint32_t root;
    GpuFormat colourFormat;
    GpuFormat depthFormat;
};

constexpr uint32_t kPixelCopyRoot = 0;
constexpr uint32_t kSamplerCopyRoot = 3;
constexpr GpuFormat kDepth16 = 0x29140;
constexpr GpuFormat kDepth32 = 0x49150;

// In the order of the context's built-in pipeline numbers.
constexpr GraphicsBuiltIn kGraphicsBuiltIns[] = {
    {host::gpu::kKernelFullScreenVertex, host::gpu::kKernelColourCopy, kPixelCopyRoot, 0x26140, 0},
    {host::gpu::kKernelFullScreenVertex, host::gpu::kKernelColourCopy, kPixelCopyRoot, 0x56250, 0},
    {host::gpu::kKernelFullScreenVertex, host::gpu::kKernelColourCopy, kPixelCopyRoot, 0xC6460, 0},
    {host::gpu::kKernelFullScreenVertex, host::gpu::kKernelDepthWrite, kPixelCopyRoot, 0, kDepth16},
    {host::gpu::kKernelFullScreenVertex, host::gpu::kKernelDepthWrite, kPixelCopyRoot, 0, kDepth32},
    {host::gpu::kKernelScaledCopyVertex, host::gpu::kKernelScaledDepthA, kSamplerCopyRoot, 0, kDepth16},
    {host::gpu::kKernelScaledCopyVertex, host::gpu::kKernelScaledDepthA, kSamplerCopyRoot, 0, kDepth32},
    {host::gpu::kKernelScaledCopyVertex, host::gpu::kKernelScaledDepthB, kSamplerCopyRoot, 0, kDepth16},
    {host::gpu::kKernelScaledCopyVertex, host::gpu::kKernelScaledDepthB, kSamplerCopyRoot, 0, kDepth32},
};
constexpr uint32_t kGraphicsBuiltInCount = sizeof(kGraphicsBuiltIns) / sizeof(kGraphicsBuiltIns[0]);

struct ComputeBuiltIn {
    const char* kernel;
    uint32_t root;
    bool constants;
    uint32_t uavs;
};

constexpr ComputeBuiltIn kComputeBuiltIns[] = {
    {host::gpu::kKernelComputeScaling, 1, true, 1},
    {host::gpu::kKernelComputeCopy, 2, true, 1},
    {host::gpu::kKernelStreamingFeedback, 5, false, 2},
};
constexpr uint32_t kComputeBuiltInCount = sizeof(kComputeBuiltIns) / sizeof(kComputeBuiltIns[0]);

}  // namespace

uint32_t PlanMipPasses(uint32_t requested, uint32_t available, uint32_t width, uint32_t height, uint32_t* passes)
{
    const uint32_t smaller = std::min(width, height);
    const uint32_t halvings = smaller != 0 ? static_cast<uint32_t>(std::bit_width(smaller)) - 1 : 0;
    uint32_t mips = std::min({requested, available, halvings});
    uint32_t count = 0;
    // The odd part first, then passes of four.
    if (mips % 4 != 0) {
        passes[count++] = mips % 4;
        mips -= mips % 4;
    }
    for (; mips != 0; mips -= 4)
        passes[count++] = 4;
    return count;
}

bool NativeCommandContext::CreateBuiltIns()
{
    static_assert(kGraphicsBuiltInCount == kComputeScalingPipeline &&
                  kGraphicsBuiltInCount + kComputeBuiltInCount == kBuiltInPipelineCount);
    for (uint32_t i = 0; i < kBuiltInRootSignatureCount; ++i)
        if (!CreateBuiltInRootSignature(&m_builtInRoots[i], m_device, m_report, kBuiltInRootSignatures[i]))
            return false;
    auto created = [this](host::gpu::HResult result) {
        if (!host::gpu::Failed(result))
            return true;
        m_report(result);
        return false;
    };
    const char* kernels[2] = {host::gpu::kKernelMipGenerationA, host::gpu::kKernelMipGenerationB};
    for (uint32_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t> blob = ComputeBlob(kernels[i], true, 4);
        host::gpu::ComputePipelineDesc desc;
        desc.rootSignature = m_builtInRoots[kRootComputeFourTargets].rootSignature;
        desc.cs = {blob.data(), blob.size()};
        if (!created(m_device->CreateComputePipelineState(desc, &m_mipPipelines[i])))
            return false;
    }
    for (uint32_t i = 0; i < kGraphicsBuiltInCount; ++i) {
        const GraphicsBuiltIn& entry = kGraphicsBuiltIns[i];
        const std::vector<uint8_t> vertex = BuiltInGraphicsBlob(host::gpu::ShaderStage::kVertex, entry.vertex);
        const std::vector<uint8_t> pixel =
            BuiltInGraphicsBlob(host::gpu::ShaderStage::kPixel, entry.pixel, entry.colourFormat != 0 ? 1 : 0);
        host::gpu::GraphicsPipelineDesc desc;
        desc.rootSignature = m_builtInRoots[entry.root].rootSignature;
        desc.vs = {vertex.data(), vertex.size()};
        desc.ps = {pixel.data(), pixel.size()};
        desc.rasterizer.cullMode = 1;
        // Depth writers test ALWAYS and write every pixel; colour copies leave depth alone.
        desc.depthStencil.depthEnable = entry.depthFormat != 0;
        desc.depthStencil.depthFunc = 8;
        desc.renderTargetCount = entry.colourFormat != 0 ? 1 : 0;
        desc.renderTargetFormats[0] = entry.colourFormat != 0 ? GpuFormatToDxgi(entry.colourFormat) : 0;
        desc.depthStencilFormat = entry.depthFormat != 0 ? GpuFormatToDxgi(entry.depthFormat) : 0;
        if (!created(m_device->CreateGraphicsPipelineState(desc, &m_builtIns[i])))
            return false;
    }
    for (uint32_t i = 0; i < kComputeBuiltInCount; ++i) {
        const ComputeBuiltIn& entry = kComputeBuiltIns[i];
        const std::vector<uint8_t> blob = ComputeBlob(entry.kernel, entry.constants, entry.uavs);
        host::gpu::ComputePipelineDesc desc;
        desc.rootSignature = m_builtInRoots[entry.root].rootSignature;
        desc.cs = {blob.data(), blob.size()};
        if (!created(m_device->CreateComputePipelineState(desc, &m_builtIns[kGraphicsBuiltInCount + i])))
            return false;
    }
    return true;
}

void NativeCommandContext::ReleaseBuiltIns()
{
    auto release = [](host::gpu::PipelineState*& pipeline) {
        if (pipeline != nullptr)
            pipeline->Release();
        pipeline = nullptr;
    };
    for (host::gpu::PipelineState*& pipeline : m_mipPipelines)
        release(pipeline);
    for (host::gpu::PipelineState*& pipeline : m_builtIns)
        release(pipeline);
    for (BackBufferEntry& entry : m_backBufferPipelines) {
        release(entry.pipeline);
        entry = {};
    }
    for (RootSignatureRecord& root : m_builtInRoots) {
        if (root.rootSignature != nullptr)
            root.rootSignature->Release();
        root = {};
    }
}

host::gpu::PipelineState* NativeCommandContext::BackBufferPipeline(bool tenBit, uint32_t format)
{
    BackBufferEntry& entry = m_backBufferPipelines[tenBit ? 1 : 0];
    if (entry.pipeline != nullptr && entry.format == format)
        return entry.pipeline;
    if (entry.pipeline != nullptr)
        entry.pipeline->Release();
    entry = {};
    if (m_device == nullptr || m_builtInRoots[kRootPixelCopy].rootSignature == nullptr)
        return nullptr;
    const std::vector<uint8_t> vertex =
        BuiltInGraphicsBlob(host::gpu::ShaderStage::kVertex, host::gpu::kKernelFullScreenVertex);
    const std::vector<uint8_t> pixel = BuiltInGraphicsBlob(
        host::gpu::ShaderStage::kPixel, tenBit ? host::gpu::kKernelBackBuffer10 : host::gpu::kKernelBackBuffer8);
    host::gpu::GraphicsPipelineDesc desc;
    desc.rootSignature = m_builtInRoots[kRootPixelCopy].rootSignature;
    desc.vs = {vertex.data(), vertex.size()};
    desc.ps = {pixel.data(), pixel.size()};
    desc.rasterizer.cullMode = 1;
    desc.depthStencil.depthEnable = false;
    desc.renderTargetCount = 1;
    desc.renderTargetFormats[0] = format;
    const host::gpu::HResult result = m_device->CreateGraphicsPipelineState(desc, &entry.pipeline);
    if (host::gpu::Failed(result)) {
        m_report(result);
        entry = {};
        return nullptr;
    }
    entry.format = format;
    return entry.pipeline;
}

void NativeCommandContext::GenerateMips(host::gpu::Resource* texture, uint32_t formatCode, uint32_t firstMip,
                                        uint32_t mipCount, uint32_t slices)
{
    if (m_list == nullptr || texture == nullptr || texture->IsBuffer())
        return;
    const host::gpu::ResourceDesc& desc = texture->GetDesc();
    if (firstMip >= desc.mipLevels)
        return;
    uint32_t width = static_cast<uint32_t>(desc.width >> firstMip);
    uint32_t height = desc.height >> firstMip;
    uint32_t passes[8] = {};
    const uint32_t passCount = PlanMipPasses(mipCount, desc.mipLevels - firstMip - 1, width, height, passes);
    const uint32_t codeClass = (formatCode >> 12) & 0xF;
    host::gpu::PipelineState* pipeline = m_mipPipelines[codeClass == 1 || codeClass == 2 ? 1 : 0];
    const uint32_t increment = m_device->GetDescriptorHandleIncrementSize(host::gpu::DescriptorHeapType::kCbvSrvUav);
    const uint32_t layers = std::max(1u, std::min<uint32_t>(slices, desc.depthOrArraySize));
    uint32_t source = firstMip;
    m_list->SetComputeRootSignature(m_builtInRoots[kRootComputeFourTargets].rootSignature);
    m_list->SetPipelineState(pipeline);
    for (uint32_t p = 0; p < passCount; ++p) {
        const uint32_t mips = passes[p];
        host::gpu::CpuDescriptorHandle first;
        host::gpu::GpuDescriptorHandle table;
        if (!ReserveDescriptors(5, &first, &table))
            break;
        auto cpu = [&](uint32_t slot) { return host::gpu::CpuDescriptorHandle{first.ptr + uintptr_t{slot} * increment}; };
        host::gpu::ViewDesc view;
        view.format = desc.format;
        view.viewDimension = kMipViewDimension;
        view.firstElementOrMip = source;
        view.countOrMipLevels = 1;
        view.arraySize = layers;
        m_device->CreateShaderResourceView(texture, &view, cpu(0));
        for (uint32_t u = 0; u < 4; ++u) {
            // Entries beyond the pass repeat its first mip.
            view.firstElementOrMip = source + 1 + (u < mips ? u : 0);
            m_device->CreateUnorderedAccessView(texture, nullptr, &view, cpu(1 + u));
        }
        std::vector<host::gpu::ResourceBarrier> barriers;
        for (uint32_t s = 0; s < layers; ++s)
            for (uint32_t m = 0; m <= mips; ++m) {
                host::gpu::ResourceBarrier barrier;
                barrier.resource = texture;
                barrier.subresource = source + m + s * desc.mipLevels;
                barrier.stateBefore = host::gpu::kStateCommon;
                barrier.stateAfter = m == 0 ? host::gpu::kStateNonPixelShaderResource : host::gpu::kStateUnorderedAccess;
                barriers.push_back(barrier);
            }
        m_list->ResourceBarrier(static_cast<uint32_t>(barriers.size()), barriers.data());
        const uint32_t constants[4] = {width, height, source, mips};
        m_list->SetComputeRoot32BitConstants(0, 4, constants, 0);
        m_list->SetComputeRootDescriptorTable(1, table);
        m_list->SetComputeRootDescriptorTable(2, {table.ptr + increment});
        m_list->Dispatch((width + 15) / 16, (height + 15) / 16, layers);
        for (host::gpu::ResourceBarrier& barrier : barriers)
            std::swap(barrier.stateBefore, barrier.stateAfter);
        m_list->ResourceBarrier(static_cast<uint32_t>(barriers.size()), barriers.data());
        width >>= mips;
        height >>= mips;
        source += mips;
    }
    // The list's root signature and pipeline are this pass's now.
    m_forceSet = true;
    m_computeRoot = nullptr;
}

void NativeCommandContext::CopyToBackBuffer(const void* window)
{
    const auto* target = window != nullptr ? static_cast<const GameWindow*>(window) : m_mainWindow;
    if (target == nullptr || m_list == nullptr || target->SwapChain() == nullptr)
        return;
    const GpuView* sceneView = target->SceneView(0);
    if (sceneView == nullptr || sceneView->Resource() == nullptr || sceneView->Resource()->Implementation() == nullptr)
        return;
    const auto* sceneTexture = static_cast<const GpuTextureImpl*>(sceneView->Resource()->Implementation());
    host::gpu::Resource* scene = sceneTexture->NativeResource(0);
    host::gpu::Resource* back = target->BackBuffer(target->SwapChain()->GetCurrentBackBufferIndex());
    if (scene == nullptr || back == nullptr)
        return;
    const host::gpu::ResourceDesc& from = scene->GetDesc();
    const host::gpu::ResourceDesc& to = back->GetDesc();
    if (target->IsHighDepth() != target->IsHdrDisplay() || from.format != to.format || from.width != to.width ||
        from.height != to.height) {
        DrawToBackBuffer(*target, *sceneTexture, back);
        return;
    }
    // The back buffer leaves the present state for the copy and returns to it; the scene target
    // is tracked like every texture and goes back to the state it was in.
    ResourceStateTracker* tracker = sceneTexture->StateTracker();
    const uint32_t before = RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStateCopySource);
    host::gpu::ResourceBarrier barrier;
    barrier.resource = back;
    barrier.stateBefore = host::gpu::kStateCommon;
    barrier.stateAfter = host::gpu::kStateCopyDest;
    FlushBarriers();
    m_list->ResourceBarrier(1, &barrier);
    m_list->CopyResource(back, scene);
    std::swap(barrier.stateBefore, barrier.stateAfter);
    m_list->ResourceBarrier(1, &barrier);
    if (before != 0)
        RequestState(tracker, ResourceStateTracker::kAllSubresources, before);
}

void NativeCommandContext::DrawToBackBuffer(const GameWindow& window, const GpuTextureImpl& scene,
                                            host::gpu::Resource* back)
{
    const host::gpu::ResourceDesc& to = back->GetDesc();
    const GpuView* sceneView = window.SceneView(1);
    GpuDevice* device = GpuDevice::Get();
    const int32_t viewId = window.BackBufferViewId(window.SwapChain()->GetCurrentBackBufferIndex());
    PixelPass pass;
    pass.pipeline = BackBufferPipeline(window.IsHdrDisplay(), to.format);
    if (pass.pipeline == nullptr || sceneView == nullptr || device == nullptr || viewId < 0)
        return;
    pass.root = &m_builtInRoots[kRootPixelCopy];
    pass.colour = device->GetCpuDescriptorHandle(viewId);
    pass.source = sceneView->CpuHandle(m_parity);
    pass.viewport = {0.0f, 0.0f, static_cast<float>(to.width), static_cast<float>(to.height), 0.0f, 1.0f};
    // The scene is read as a pixel-shader resource; the back buffer leaves the present state
    // for the draw and returns to it.
    ResourceStateTracker* tracker = scene.StateTracker();
    const uint32_t before =
        RequestState(tracker, ResourceStateTracker::kAllSubresources, host::gpu::kStatePixelShaderResource);
    host::gpu::ResourceBarrier barrier;
    barrier.resource = back;
    barrier.stateBefore = host::gpu::kStateCommon;
    barrier.stateAfter = host::gpu::kStateRenderTarget;
    FlushBarriers();
    m_list->ResourceBarrier(1, &barrier);
    RunPixelPass(pass);
    std::swap(barrier.stateBefore, barrier.stateAfter);
    m_list->ResourceBarrier(1, &barrier);
    RestoreState(tracker, ResourceStateTracker::kAllSubresources, before);
}

void NativeCommandContext::RestoreAfterBuiltInPass()
{
    m_forceSet = true;
    m_fullRebind = true;
    m_graphicsRoot = nullptr;
    m_computeRoot = nullptr;
    m_topologySent = 0;
    const bool scissorOn = ((m_block.rasterizerWord >> 4) & 1) != 0;
    const host::gpu::Rect scissor = scissorOn ? host::gpu::Rect{m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]}
                                              : host::gpu::Rect{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    m_list->RSSetScissorRects(1, &scissor);
    if (m_boundSet != nullptr)
        SendTargets(m_boundSet);
    ApplyShadingRate();
}
