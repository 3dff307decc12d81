#include "gpu/check/GpuFrameCheck.h"

#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "host/gpu/BuiltInKernels.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/ShaderBlobWriter.h"
#include "host/gpu/SwapChain.h"
#include "host/gpu/Validator.h"

#include <cstring>
#include <vector>

namespace {

constexpr GpuFormat kCheckFormat = 660560;  // four 8-bit channels
const float kSceneColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kCornerColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// What the check makes and releases again.
class FrameCheckObjects {
public:
    explicit FrameCheckObjects(GpuDevice& device) : m_device(device) {}
    ~FrameCheckObjects()
    {
        for (GpuObject* object : m_objects)
            object->Release();
    }
    FrameCheckObjects(const FrameCheckObjects&) = delete;
    FrameCheckObjects& operator=(const FrameCheckObjects&) = delete;

    template <class Object>
    Object* Keep(Object* object)
    {
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }
    GpuResource* Texture(uint8_t bind)
    {
        GpuTexture2DDesc desc;
        desc.width = desc.height = kGpuFrameCheckCorner;
        desc.format = kCheckFormat;
        desc.bindFlags = bind;
        return Keep(CreateGpuTexture(desc));
    }
    // A shader of `stage` running the built-in `kernel`, reading the constant buffer "cb" (b0)
    // and the texture "tTexture0" (t0) when `reads`, writing `uavs` views from u0 and `outputs`
    // targets.
    ShaderHandle* Shader(uint32_t stage, const char* kernel, bool reads, uint32_t uavs, uint32_t outputs)
    {
        host::gpu::ShaderBlobContent content;
        content.stage = static_cast<host::gpu::ShaderStage>(stage);
        content.kernel = kernel;
        content.outputCount = outputs;
        uint8_t description[BindingLayout::kDescriptionBytes] = {};
        std::vector<uint32_t> words;
        if (reads) {
            content.bindings = {{host::gpu::ShaderBindingKind::kConstantBuffer, 0},
                                {host::gpu::ShaderBindingKind::kShaderResource, 0}};
            words.push_back(uint32_t{ConstantBufferId()} << 16);
            words.push_back(uint32_t{TextureId()} << 16);
        }
        for (uint32_t u = 0; u < uavs; ++u) {
            content.bindings.push_back({host::gpu::ShaderBindingKind::kUnorderedAccess, static_cast<uint8_t>(u)});
            words.push_back(u);
        }
        const uint32_t counts = (reads ? 0x101u : 0u) | (uavs << 26);
        std::memcpy(description + BindingLayout::kCountWordOffset, &counts, 4);
        BindingLayout* layout = nullptr;
        if (!words.empty()) {
            layout = m_device.GetBindingLayoutCache()->Acquire(description, words.data());
            if (layout == nullptr)
                return nullptr;
        }
        const std::vector<uint8_t> blob = host::gpu::WriteShaderBlob(content);
        ShaderHandle* shader = CreateShaderHandle(stage, blob.data(), blob.size(), layout);
        if (layout != nullptr)
            layout->Release();
        return Keep(shader);
    }
    uint16_t ConstantBufferId() { return m_device.GetShaderNameTable(ShaderNameKind::kConstantBuffer).GetId("cb"); }
    uint16_t TextureId() { return m_device.GetShaderNameTable(ShaderNameKind::kTexture).GetId("tTexture0"); }

private:
    GpuDevice& m_device;
    std::vector<GpuObject*> m_objects;
};

bool Clear(GpuCommandList* recorder, const GpuView* view, const float colour[4])
{
    auto* packet = static_cast<ClearRenderTargetPacket*>(
        recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kClearRenderTarget), sizeof(ClearRenderTargetPacket)));
    if (packet == nullptr)
        return false;
    packet->reserved = 0;
    packet->view = view;
    std::memcpy(packet->color, colour, sizeof(packet->color));
    return recorder->PushPacket(packet) != nullptr;
}

bool CopyWhole(GpuCommandList* recorder, const GpuResource* destination, const GpuResource* source)
{
    auto* packet = static_cast<CopyResourcePacket*>(
        recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kCopyResource), sizeof(CopyResourcePacket)));
    if (packet == nullptr)
        return false;
    packet->reserved = 0;
    packet->destination = destination->Implementation();
    packet->source = source->Implementation();
    return recorder->PushPacket(packet) != nullptr;
}

// The presented pixel (x, y) against the colour expected there; 8-bit channels.
bool PixelMatches(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y)
{
    const float* colour = x < kGpuFrameCheckCorner && y < kGpuFrameCheckCorner ? kCornerColour : kSceneColour;
    const uint8_t* pixel = image.data() + (uint64_t{y} * width + x) * 4;
    for (uint32_t c = 0; c < 4; ++c)
        if (pixel[c] != static_cast<uint8_t>(colour[c] * 255.0f))
            return false;
    return true;
}

Result Failed(const char* what, uint64_t value)
{
    return ReportResultFormat("RunGpuFrameCheck", nullptr, kResultGpuFrameCheckFailed, kLevelError, "%s: %llu", what,
                              static_cast<unsigned long long>(value));
}

}  // namespace

Result RunGpuFrameCheck(GpuDevice& device, uint32_t frames)
{
    GameWindow* window = device.GetMainWindow();
    host::gpu::Device* native = device.GetNativeDevice();
    if (native == nullptr || window == nullptr || window->SwapChain() == nullptr || window->SceneView(0) == nullptr ||
        device.GetBindingLayoutCache() == nullptr)
        return ReportResult("RunGpuFrameCheck", nullptr, kResultGpuDeviceFailed, kLevelError);
    frames = frames == 0 ? 1 : frames;
    FrameCheckObjects objects(device);
    GpuResource* cleared = objects.Texture(kGpuBindRenderTarget | kGpuBindShaderResource);
    GpuResource* dispatched = objects.Texture(kGpuBindShaderResource | kGpuBindUnorderedAccess);
    GpuResource* copied = objects.Texture(kGpuBindShaderResource);
    if (cleared == nullptr || dispatched == nullptr || copied == nullptr)
        return Failed("textures made", 0);
    GpuView* clearTarget = objects.Keep(CreateRenderTargetView(cleared, GpuViewDesc{kCheckFormat}));
    GpuView* clearedRead = objects.Keep(CreateShaderResourceView(cleared, GpuViewDesc{kCheckFormat}));
    GpuView* dispatchTarget = objects.Keep(CreateUnorderedAccessView(dispatched, GpuViewDesc{kCheckFormat}));
    GpuView* copiedRead = objects.Keep(CreateShaderResourceView(copied, GpuViewDesc{kCheckFormat}));
    if (clearTarget == nullptr || clearedRead == nullptr || dispatchTarget == nullptr || copiedRead == nullptr)
        return Failed("views made", 0);

    // The scene's corner as a target, and the dispatch's unordered-access target.
    GpuView* scene = window->SceneView(0);
    const GpuViewport corner{0.0f, 0.0f, static_cast<float>(kGpuFrameCheckCorner),
                             static_cast<float>(kGpuFrameCheckCorner), 0.0f, 1.0f};
    RenderTargetSetDesc sceneDesc;
    sceneDesc.viewportCount = 1;
    sceneDesc.colorCount = 1;
    RenderTargetSet* sceneSet = objects.Keep(CreateRenderTargetSet(&corner, &scene, nullptr, sceneDesc));
    RenderTargetSetDesc uavDesc;
    uavDesc.kind = 2;
    uavDesc.uavCount = 1;
    GpuObject* uavs[1] = {dispatchTarget};
    RenderTargetSet* uavSet = objects.Keep(CreateRenderTargetSetWithUavs(nullptr, nullptr, nullptr, uavs, uavDesc));
    ShaderHandle* copyCompute = objects.Shader(kShaderStageCompute, host::gpu::kKernelComputeCopy, true, 1, 0);
    ShaderHandle* fullScreen = objects.Shader(kShaderStageVertex, host::gpu::kKernelFullScreenVertex, false, 0, 0);
    ShaderHandle* colourCopy = objects.Shader(kShaderStagePixel, host::gpu::kKernelColourCopy, true, 0, 1);
    if (sceneSet == nullptr || uavSet == nullptr || copyCompute == nullptr || fullScreen == nullptr ||
        colourCopy == nullptr)
        return Failed("targets and shaders made", 0);

    const uint32_t validatorBefore = native->GetValidator().ErrorCount();
    const uint64_t drawsBefore = native->Trace().Draws();
    const uint64_t dispatchesBefore = native->Trace().Dispatches();
    const uint64_t refusedBefore = native->Trace().Refused();
    GpuDescriptorData constants;
    GpuDescriptorData readCleared;
    readCleared.implementation = clearedRead;
    GpuDescriptorData readCopied;
    readCopied.implementation = copiedRead;
    GpuDescriptorData uavRecord;
    const GpuDescriptorData* uavRecords[1] = {&uavRecord};
    const uint16_t cbId = objects.ConstantBufferId();
    const uint16_t textureId = objects.TextureId();
    for (uint32_t frame = 0; frame < frames; ++frame) {
        device.BeginFrame();
        GpuCommandList* recorder = device.GetRecorder(0);
        if (recorder == nullptr)
            return Failed("recorder at frame", frame);
        // Zero offsets for the copy shaders, in this frame's upload memory.
        void* offsets = recorder->AllocateUploadMemory(256, 256);
        if (offsets == nullptr)
            return Failed("upload memory at frame", frame);
        std::memset(offsets, 0, 256);
        ConstantBufferDescriptor cb;
        cb.address = reinterpret_cast<uintptr_t>(offsets);
        cb.size = 256;
        std::memcpy(constants.bytes, &cb, sizeof(cb));
        RecorderState& state = recorder->State();
        state.constantBuffers[cbId] = &constants;
        uint64_t key = 0;
        bool recorded = true;
        auto split = [&] {
            recorder->SetSortKey(key++);
            recorded = recorder->PushSplitPoint() != nullptr && recorded;
            recorder->SetSortKey(key++);
        };
        recorder->SetSortKey(key++);
        recorded = Clear(recorder, scene, kSceneColour) && Clear(recorder, clearTarget, kCornerColour);
        split();
        // The cleared texture through the compute copy into the dispatch's target.
        state.stages[kShaderStageCompute] = copyCompute;
        state.resources[textureId] = &readCleared;
        state.SetRenderTargetLayout(uavSet->Layout(), uavRecords, 1);
        recorded = recorder->Dispatch(kGpuFrameCheckCorner / 8, kGpuFrameCheckCorner / 8, 1, 0) != nullptr && recorded;
        split();
        recorded = CopyWhole(recorder, copied, dispatched) && recorded;
        split();
        // The copy drawn into the scene's corner.
        state.stages[kShaderStageCompute] = nullptr;
        state.stages[kShaderStageVertex] = fullScreen;
        state.stages[kShaderStagePixel] = colourCopy;
        state.resources[textureId] = &readCopied;
        state.stateFlags = (state.stateFlags & ~0x3FFFFFu) | 3u | (5u << 12);
        state.rasterizerWord = 0x23;
        state.SetRenderTargetLayout(sceneSet->Layout(), nullptr, 0);
        recorded = recorder->DrawInstanced(3, 1) != nullptr && recorded;
        state.stages[kShaderStageVertex] = nullptr;
        state.stages[kShaderStagePixel] = nullptr;
        state.resources[textureId] = nullptr;
        state.constantBuffers[cbId] = nullptr;
        state.SetRenderTargetLayout(nullptr, nullptr, 0);
        device.MidFrame();
        device.EndFrame();
        if (!recorded)
            return Failed("packets recorded at frame", frame);
    }
    // Two more frames: the last recorded one is translated, submitted and presented.
    for (uint32_t i = 0; i < 2; ++i) {
        device.BeginFrame();
        device.MidFrame();
        device.EndFrame();
    }

    const std::vector<uint8_t>& image = window->SwapChain()->LastPresentedImage();
    const uint32_t width = window->SwapChain()->LastPresentedWidth();
    const uint32_t height = window->SwapChain()->LastPresentedHeight();
    if (image.size() < uint64_t{width} * height * 4 || width <= kGpuFrameCheckCorner || height <= kGpuFrameCheckCorner)
        return Failed("presented image width", width);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (!PixelMatches(image, width, x, y))
                return Failed("presented pixel differs at offset", uint64_t{y} * width + x);
    if (const uint32_t errors = native->GetValidator().ErrorCount() - validatorBefore; errors != 0)
        return Failed("validator errors", errors);
    if (const uint64_t refused = native->Trace().Refused() - refusedBefore; refused != 0)
        return Failed("refused draws and dispatches", refused);
    const uint64_t draws = native->Trace().Draws() - drawsBefore;
    const uint64_t dispatches = native->Trace().Dispatches() - dispatchesBefore;
    if (draws < frames || dispatches < frames)
        return Failed("draws run", draws);
    for (uint32_t worker = 0; worker < device.GetRenderWorkerCount(); ++worker) {
        const NativeCommandContext* context = device.GetRenderWorkerContext(worker)->NativeContext();
        if (context != nullptr && context->SkippedForPipeline() + context->SkippedForBindings() != 0)
            return Failed("skipped commands on worker", worker);
    }
    return ReportResultFormat("RunGpuFrameCheck", nullptr, kResultOk, kLevelInfo,
                              "GPU frame check passed: %u frames, %llu draws, %llu dispatches, %ux%u presented as expected",
                              frames, static_cast<unsigned long long>(draws), static_cast<unsigned long long>(dispatches),
                              width, height);
}
