#include "gpu/FsrUpscaler.h"

#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/UpscalerQuality.h"
#include "gpu/commands/GpuPackets.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Factory.h"
#include "host/gpu/SwapChain.h"
#include "host/upscale/SignedModule.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace fsr = host::upscale::fsr;

namespace {

constexpr uint32_t kUpscaleFlags = 0x01 | 0x40;
constexpr uint32_t kFrameGenerationCreateFlags = 0x20;
constexpr uint32_t kFlagDepthInverted = 0x08;
constexpr uint32_t kFlagInfiniteFar = 0x10;
constexpr uint32_t kNonPixelShaderResource = 0x40;

// The creation flags the settings' depth flags add.
uint32_t DepthFlags(uint8_t settingsFlags)
{
    return ((settingsFlags & UpscalerSettings::kDepthInverted) != 0 ? kFlagDepthInverted : 0) |
           ((settingsFlags & UpscalerSettings::kInfiniteFarPlane) != 0 ? kFlagInfiniteFar : 0);
}

}  // namespace

FsrUpscaler::FsrUpscaler()
    : Upscaler(kKind, kCapabilityUpscaling | kCapabilityFrameGeneration | kCapabilityThird)
{
}

FsrUpscaler::~FsrUpscaler() = default;

bool FsrUpscaler::Initialize(uint8_t graphicsApi, host::gpu::Device* device)
{
    ResetBase();
    if (graphicsApi != kGraphicsApiNative || device == nullptr ||
        !m_library.Load(host::upscale::kFsrModuleName, 0)) {
        Shutdown();
        return false;
    }
    m_createContext = m_library.Entry<fsr::CreateContextFn>("ffxCreateContext");
    m_configure = m_library.Entry<fsr::ConfigureFn>("ffxConfigure");
    m_dispatch = m_library.Entry<fsr::DispatchFn>("ffxDispatch");
    m_query = m_library.Entry<fsr::QueryFn>("ffxQuery");
    m_destroyContext = m_library.Entry<fsr::DestroyContextFn>("ffxDestroyContext");
    if (m_createContext == nullptr || m_configure == nullptr || m_dispatch == nullptr || m_query == nullptr ||
        m_destroyContext == nullptr) {
        Shutdown();
        return false;
    }
    m_device = device;
    m_supportedQualities = kSupportedQualities;
    m_settings.flags |= UpscalerSettings::kDepthInverted | UpscalerSettings::kInfiniteFarPlane;
    m_lastStamp = GetClockTime();
    return true;
}

void FsrUpscaler::Shutdown()
{
    Upscaler::Shutdown();
    DestroyContexts();
    OnSwapChainReleased();
    m_createContext = nullptr;
    m_configure = nullptr;
    m_dispatch = nullptr;
    m_query = nullptr;
    m_destroyContext = nullptr;
    m_library.Free();
}

bool FsrUpscaler::AcquireFeature(uint32_t index)
{
    if (index > 1)
        return false;
    ++m_featureReferences[0];
    ++m_featureReferences[index + 1];
    return true;
}

void FsrUpscaler::ReleaseFeature(uint32_t index)
{
    if (index > 1)
        return;
    for (uint32_t feature : {0u, index + 1})
        if (m_featureReferences[feature] != 0)
            --m_featureReferences[feature];
}

void FsrUpscaler::RemakeSwapChain(bool waitIdle)
{
    GameWindow* window = MainWindow();
    if (window == nullptr)
        return;
    if (waitIdle)
        WaitForGpuIdle();
    window->OnDeviceLost();
    window->Restore();
}

bool FsrUpscaler::EnableFeature(uint32_t index)
{
    if (index > 2)
        return false;
    DestroyContexts();
    if (index == 2) {
        m_swapChainWanted = 1;
        RemakeSwapChain(true);
    }
    return true;
}

void FsrUpscaler::DisableFeature(uint32_t index)
{
    if (index > 2)
        return;
    DestroyContexts();
    if (index == 2) {
        m_swapChainWanted = 0;
        RemakeSwapChain(false);
    }
}

bool FsrUpscaler::GetWorkTextureSize(int32_t* width, int32_t* height)
{
    const GameWindow* window = MainWindow();
    if (window == nullptr)
        return false;
    *width = static_cast<int32_t>(window->ClientWidth());
    *height = static_cast<int32_t>(window->ClientHeight());
    return true;
}

bool FsrUpscaler::PrepareHudlessColor(void* /*resource*/, uint32_t* requiredState)
{
    if (requiredState != nullptr)
        *requiredState = kNonPixelShaderResource;
    return true;
}

bool FsrUpscaler::GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                     int32_t outputHeight)
{
    if (out == nullptr || m_upscaleContext == 0)
        return false;
    uint32_t width = 0;
    uint32_t height = 0;
    fsr::QueryRenderResolution query;
    query.displayWidth = Unsigned(outputWidth);
    query.displayHeight = Unsigned(outputHeight);
    query.qualityMode = FsrModeForQuality(quality, query.displayWidth, query.displayHeight);
    query.renderWidth = &width;
    query.renderHeight = &height;
    if (m_query(&m_upscaleContext, &query) != fsr::kOk)
        return false;
    out->renderWidth = static_cast<int32_t>(width);
    out->renderHeight = static_cast<int32_t>(height);
    const bool belowHalf = out->renderWidth < outputWidth / 2 || out->renderHeight < outputHeight / 2;
    out->minimumWidth = belowHalf ? out->renderWidth : outputWidth / 2;
    out->minimumHeight = belowHalf ? out->renderHeight : outputHeight / 2;
    out->maximumWidth = outputWidth;
    out->maximumHeight = outputHeight;
    out->sharpness = 0.8f;
    return true;
}

bool FsrUpscaler::CreateContexts(const UpscalerSettings& settings)
{
    if (m_created != 0)
        return true;
    m_upscaleCreation = fsr::CreateUpscale();
    m_upscaleCreation.maxRenderWidth = m_upscaleCreation.maxUpscaleWidth = Unsigned(settings.outputWidth);
    m_upscaleCreation.maxRenderHeight = m_upscaleCreation.maxUpscaleHeight = Unsigned(settings.outputHeight);
    m_upscaleCreation.flags = kUpscaleFlags | DepthFlags(settings.flags);
    m_upscaleCreation.device = m_device;
    if (m_createContext(&m_upscaleContext, &m_upscaleCreation) != fsr::kOk) {
        m_upscaleContext = 0;
        return false;
    }

    const GameWindow* window = MainWindow();
    m_windowSize[0] = window != nullptr ? window->ClientWidth() : 0;
    m_windowSize[1] = window != nullptr ? window->ClientHeight() : 0;
    const bool hdr = window != nullptr && window->IsHdrDisplay();
    m_frameGenerationCreation = fsr::CreateFrameGeneration();
    m_frameGenerationCreation.flags = kFrameGenerationCreateFlags | DepthFlags(settings.flags);
    m_frameGenerationCreation.displayWidth = m_frameGenerationCreation.maxRenderWidth = m_windowSize[0];
    m_frameGenerationCreation.displayHeight = m_frameGenerationCreation.maxRenderHeight = m_windowSize[1];
    m_frameGenerationCreation.backBufferFormat =
        hdr ? host::gpu::kFormatR10G10B10A2Unorm : host::gpu::kFormatR8G8B8A8Unorm;
    m_frameGenerationCreation.device = m_device;

    if (FrameGenerationEnabled()) {
        if (m_createContext(&m_frameGenerationContext, &m_frameGenerationCreation) != fsr::kOk) {
            m_frameGenerationContext = 0;
            m_destroyContext(&m_upscaleContext);
            m_upscaleContext = 0;
            return false;
        }
        m_seenSwapChain = m_swapChain;
        m_configuration = fsr::ConfigureFrameGeneration();
        m_configuration.enabled = false;
        m_configuration.userInterfaceColor = WorkTextureNative();
        const UpscalerRectangle rectangle = LetterboxedRectangle(m_windowSize[0], m_windowSize[1]);
        m_configuration.rectangle = {static_cast<int32_t>(rectangle.x), static_cast<int32_t>(rectangle.y),
                                     static_cast<int32_t>(rectangle.width), static_cast<int32_t>(rectangle.height)};
        m_configuration.frameId = 0;
        m_configuration.swapChain = m_swapChain;
        m_configure(&m_frameGenerationContext, &m_configuration);
    }
    m_created = 1;
    m_appliedHdr = hdr ? 1 : 0;
    return true;
}

void FsrUpscaler::ConfigureEmptySwapChainUi()
{
    if (m_swapChainContext == 0 || m_configure == nullptr)
        return;
    fsr::ConfigureSwapChainUi empty;
    m_configure(&m_swapChainContext, &empty);
}

void FsrUpscaler::DestroyContexts()
{
    if (m_created == 0)
        return;
    WaitForGpuIdle();
    if (FrameGenerationEnabled() && MainWindow() != nullptr && m_frameGenerationContext != 0) {
        m_configuration.userInterfaceColor = nullptr;
        m_configuration.presentCallback = nullptr;
        m_configuration.presentCallbackContext = nullptr;
        m_configuration.enabled = false;
        m_configure(&m_frameGenerationContext, &m_configuration);
    }
    ConfigureEmptySwapChainUi();
    if (m_upscaleContext != 0)
        m_destroyContext(&m_upscaleContext);
    if (m_frameGenerationContext != 0)
        m_destroyContext(&m_frameGenerationContext);
    m_upscaleContext = 0;
    m_frameGenerationContext = 0;
    m_created = 0;
}

void FsrUpscaler::BeginFrame(bool changed, const UpscalerSettings& settings)
{
    const GameWindow* window = MainWindow();
    const uint32_t windowWidth = window != nullptr ? window->ClientWidth() : 0;
    const uint32_t windowHeight = window != nullptr ? window->ClientHeight() : 0;
    const uint8_t hdr = window != nullptr && window->IsHdrDisplay() ? 1 : 0;
    const bool sizeOrFlagsChanged =
        Unsigned(settings.outputWidth) != m_upscaleCreation.maxUpscaleWidth ||
        Unsigned(settings.outputHeight) != m_upscaleCreation.maxUpscaleHeight ||
        DepthFlags(settings.flags) != (m_upscaleCreation.flags & (kFlagDepthInverted | kFlagInfiniteFar)) ||
        windowWidth != m_windowSize[0] || windowHeight != m_windowSize[1];
    if ((changed && sizeOrFlagsChanged) || hdr != m_appliedHdr ||
        (FrameGenerationEnabled() && m_swapChain != m_seenSwapChain))
        DestroyContexts();
    if (UpscalingEnabled() || FrameGenerationEnabled())
        CreateContexts(settings);
    UpdateWorkTexture(FrameGenerationEnabled());

    const int64_t now = GetClockTime();
    m_frameTimeMs = static_cast<float>(now - m_lastStamp) / static_cast<float>(kClockUnitsPerSecond) * 1000.0f;
    m_lastStamp = now;

    if (FrameGenerationEnabled() && settings.frameGenerationHold != 0 && m_configuration.enabled &&
        m_frameGenerationContext != 0) {
        m_configuration.enabled = false;
        m_configure(&m_frameGenerationContext, &m_configuration);
    }
}

fsr::Result FsrUpscaler::RunFrameGeneration(const fsr::DispatchFrameGeneration& dispatch, void* self)
{
    auto* upscaler = static_cast<FsrUpscaler*>(self);
    if (upscaler == nullptr || upscaler->m_frameGenerationContext == 0)
        return fsr::kErrorInvalidArgument;
    return upscaler->m_dispatch(&upscaler->m_frameGenerationContext, &dispatch);
}

bool FsrUpscaler::Evaluate(const UpscaleInputs& inputs)
{
    const auto* parameters = static_cast<const UpscaleRenderParameters*>(inputs.renderParameters);
    if (parameters == nullptr || m_dispatch == nullptr)
        return false;
    const UpscalerSettings& settings = inputs.settings != nullptr ? *inputs.settings : m_applied;
    const bool frameGeneration = FrameGenerationEnabled() && m_frameGenerationContext != 0;

    if (frameGeneration) {
        m_configuration.enabled = settings.frameGenerationHold == 0;
        m_configuration.userInterfaceColor = WorkTextureNative();
        const UpscalerRectangle rectangle = LetterboxedRectangle(m_windowSize[0], m_windowSize[1]);
        m_configuration.rectangle = {static_cast<int32_t>(rectangle.x), static_cast<int32_t>(rectangle.y),
                                     static_cast<int32_t>(rectangle.width), static_cast<int32_t>(rectangle.height)};
        m_configuration.presentCallback = &FsrUpscaler::RunFrameGeneration;
        m_configuration.presentCallbackContext = this;
        m_configuration.swapChain = m_swapChain;
        m_configure(&m_frameGenerationContext, &m_configuration);
    }

    fsr::DispatchUpscale dispatch;
    dispatch.commandList = inputs.commandList;
    dispatch.color = inputs.color;
    dispatch.depth = inputs.depth;
    dispatch.motionVectors = inputs.motionVectors;
    dispatch.exposure = nullptr;
    dispatch.reactive = inputs.optional[0];
    dispatch.transparencyAndComposition = inputs.optional[1];
    dispatch.output = inputs.output;
    dispatch.jitterOffset[0] = parameters->jitterOffset[0];
    dispatch.jitterOffset[1] = parameters->jitterOffset[1];
    dispatch.renderWidth = Unsigned(parameters->renderWidth);
    dispatch.renderHeight = Unsigned(parameters->renderHeight);
    dispatch.upscaleWidth = Unsigned(settings.outputWidth);
    dispatch.upscaleHeight = Unsigned(settings.outputHeight);
    dispatch.motionVectorScale[0] = parameters->motionVectorScale[0] * static_cast<float>(dispatch.upscaleWidth);
    dispatch.motionVectorScale[1] = parameters->motionVectorScale[1] * static_cast<float>(dispatch.upscaleHeight);
    dispatch.enableSharpening = true;
    dispatch.sharpness = settings.sharpness;
    dispatch.frameTimeDeltaMs = m_frameTimeMs;
    dispatch.preExposure = 1.0f;
    dispatch.reset = parameters->reset != 0;
    dispatch.cameraNear = parameters->nearPlane;
    dispatch.cameraFar = parameters->farPlane;
    dispatch.verticalFieldOfView = parameters->verticalFieldOfView;
    dispatch.viewSpaceToMetersFactor = 1.0f;
    const fsr::Result result = m_upscaleContext != 0 ? m_dispatch(&m_upscaleContext, &dispatch)
                                                     : fsr::kErrorInvalidArgument;

    if (frameGeneration) {
        fsr::DispatchFrameGenerationPrepare prepare;
        prepare.commandList = inputs.commandList;
        prepare.depth = inputs.depth;
        prepare.motionVectors = inputs.motionVectors;
        prepare.frameId = m_configuration.frameId;
        prepare.jitterOffset[0] = dispatch.jitterOffset[0];
        prepare.jitterOffset[1] = dispatch.jitterOffset[1];
        prepare.motionVectorScale[0] = dispatch.motionVectorScale[0];
        prepare.motionVectorScale[1] = dispatch.motionVectorScale[1];
        prepare.renderWidth = dispatch.renderWidth;
        prepare.renderHeight = dispatch.renderHeight;
        prepare.frameTimeDeltaMs = m_frameTimeMs;
        prepare.cameraNear = dispatch.cameraNear;
        prepare.cameraFar = dispatch.cameraFar;
        prepare.verticalFieldOfView = dispatch.verticalFieldOfView;
        m_dispatch(&m_frameGenerationContext, &prepare);
        ConfigureEmptySwapChainUi();
    }
    ++m_configuration.frameId;
    return result == fsr::kOk;
}

host::gpu::SwapChain* FsrUpscaler::CreateFrameGenerationSwapChain(host::gpu::SwapChain* swapChain)
{
    if (m_swapChainWanted == 0 || swapChain == nullptr || m_createContext == nullptr)
        return swapChain;
    GpuDevice* device = GpuDevice::Get();
    const host::gpu::Factory* factory = device != nullptr ? device->GetAdapters().GetFactory() : nullptr;
    host::gpu::CommandQueue* queue = device != nullptr ? device->GetQueue(0) : nullptr;
    host::gpu::SwapChainDesc1 desc;
    swapChain->GetDesc1(&desc);
    host::gpu::SwapChainFullscreenDesc fullscreenDesc;
    bool fullscreen = false;
    swapChain->GetFullscreenState(&fullscreen);
    fullscreenDesc.windowed = !fullscreen;
    const uintptr_t window = swapChain->Window();
    if (fullscreen)
        swapChain->SetFullscreenState(false, nullptr);
    swapChain->Release();

    OnSwapChainReleased();
    host::gpu::SwapChain* made = nullptr;
    fsr::CreateSwapChainForWindow create;
    create.window = window;
    create.desc = &desc;
    create.fullscreenDesc = &fullscreenDesc;
    create.factory = factory;
    create.queue = queue;
    create.swapChain = &made;
    if (factory == nullptr || queue == nullptr || m_createContext(&m_swapChainContext, &create) != fsr::kOk ||
        made == nullptr) {
        m_swapChainContext = 0;
        return nullptr;
    }
    if (fullscreen)
        made->SetFullscreenState(true, nullptr);
    m_swapChain = made;
    return made;
}

void FsrUpscaler::OnSwapChainReleased()
{
    if (m_swapChainContext != 0 && m_destroyContext != nullptr)
        m_destroyContext(&m_swapChainContext);
    m_swapChainContext = 0;
    m_swapChain = nullptr;
}
