#include "gpu/XessUpscaler.h"

#include "gpu/UpscalerQuality.h"
#include "gpu/commands/GpuPackets.h"
#include "host/upscale/SignedModule.h"

#include <algorithm>

namespace xess = host::upscale::xess;

namespace {

constexpr uint32_t kVersionWithoutMask = 65539;  // 1.3 as major x 65536 + minor

}  // namespace

XessUpscaler::XessUpscaler() : Upscaler(kKind, kCapabilityUpscaling) {}

XessUpscaler::~XessUpscaler() = default;

bool XessUpscaler::Initialize(uint8_t graphicsApi, host::gpu::Device* device)
{
    ResetBase();
    if (graphicsApi != kGraphicsApiNative || device == nullptr ||
        !m_library.Load(host::upscale::kXessModuleName, 0)) {
        Shutdown();
        return false;
    }
    m_getVersion = m_library.Entry<xess::GetVersionFn>("xessGetVersion");
    m_createContext = m_library.Entry<xess::CreateContextFn>("xessD3D12CreateContext");
    m_isOptimalDriver = m_library.Entry<xess::IsOptimalDriverFn>("xessIsOptimalDriver");
    m_init = m_library.Entry<xess::InitFn>("xessD3D12Init");
    m_getOptimal = m_library.Entry<xess::GetOptimalInputResolutionFn>("xessGetOptimalInputResolution");
    m_setVelocityScale = m_library.Entry<xess::SetVelocityScaleFn>("xessSetVelocityScale");
    m_execute = m_library.Entry<xess::ExecuteFn>("xessD3D12Execute");
    m_destroyContext = m_library.Entry<xess::DestroyContextFn>("xessDestroyContext");
    xess::Version version;
    if (m_getVersion == nullptr || m_createContext == nullptr || m_init == nullptr || m_getOptimal == nullptr ||
        m_setVelocityScale == nullptr || m_execute == nullptr || m_destroyContext == nullptr ||
        m_getVersion(&version) != xess::kOk) {
        Shutdown();
        return false;
    }
    m_device = device;
    if (uint32_t{version.major} * 65536 + version.minor >= kVersionWithoutMask) {
        m_maskInput = 0;
        m_exposureScale = 0.1f;
    }
    m_supportedQualities = kSupportedQualities;
    m_settings.flags |= UpscalerSettings::kDepthInverted | UpscalerSettings::kInfiniteFarPlane;
    return true;
}

void XessUpscaler::Shutdown()
{
    Upscaler::Shutdown();
    if (m_context != 0 && m_destroyContext != nullptr)
        m_destroyContext(m_context);
    m_context = 0;
    m_getVersion = nullptr;
    m_createContext = nullptr;
    m_isOptimalDriver = nullptr;
    m_init = nullptr;
    m_getOptimal = nullptr;
    m_setVelocityScale = nullptr;
    m_execute = nullptr;
    m_destroyContext = nullptr;
    m_library.Free();
}

bool XessUpscaler::AcquireFeature(uint32_t index)
{
    return index == 0 && Upscaler::AcquireFeature(index);
}

void XessUpscaler::ReleaseFeature(uint32_t index)
{
    if (index == 0)
        Upscaler::ReleaseFeature(index);
}

bool XessUpscaler::EnableFeature(uint32_t index)
{
    if (index != 0 || m_createContext == nullptr || m_context != 0)
        return index == 0 && m_context != 0;
    if (m_createContext(m_device, &m_context) != xess::kOk) {
        m_context = 0;
        return false;
    }
    if (m_isOptimalDriver != nullptr)
        m_isOptimalDriver(m_context);
    m_needsInitialisation = 1;
    return true;
}

void XessUpscaler::DisableFeature(uint32_t index)
{
    if (index != 0 || m_context == 0)
        return;
    WaitForGpuIdle();
    m_destroyContext(m_context);
    m_context = 0;
}

bool XessUpscaler::GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                      int32_t outputHeight)
{
    if (out == nullptr || m_context == 0)
        return false;
    uint32_t optimal[2] = {};
    uint32_t minimum[2] = {};
    uint32_t maximum[2] = {};
    const uint32_t setting =
        XessSettingForQuality(quality, Unsigned(outputWidth), Unsigned(outputHeight), m_supportedQualities);
    if (m_getOptimal(m_context, Unsigned(outputWidth), Unsigned(outputHeight), setting, optimal, minimum, maximum) !=
        xess::kOk)
        return false;
    out->renderWidth = static_cast<int32_t>(optimal[0]);
    out->renderHeight = static_cast<int32_t>(optimal[1]);
    out->minimumWidth = static_cast<int32_t>(minimum[0]);
    out->minimumHeight = static_cast<int32_t>(minimum[1]);
    out->maximumWidth = static_cast<int32_t>(maximum[0]);
    out->maximumHeight = static_cast<int32_t>(maximum[1]);
    out->sharpness = 1.0f;
    return true;
}

void XessUpscaler::BeginFrame(bool changed, const UpscalerSettings& settings)
{
    const uint32_t quality = XessSettingForQuality(settings.quality, Unsigned(settings.outputWidth),
                                                   Unsigned(settings.outputHeight), m_supportedQualities);
    const bool depthInverted = (settings.flags & UpscalerSettings::kDepthInverted) != 0;
    if (changed && (settings.outputWidth != m_initialisedSize[0] || settings.outputHeight != m_initialisedSize[1] ||
                    depthInverted != ((m_initFlags & kInitDepthInverted) != 0) || quality != m_initialisedQuality))
        m_needsInitialisation = 1;
    if ((m_maskInput != 0) != ((m_initFlags & kInitMaskInput) != 0))
        m_needsInitialisation = 1;
    if (m_context == 0 || m_needsInitialisation == 0)
        return;
    WaitForGpuIdle();
    m_initialisedSize[0] = settings.outputWidth;
    m_initialisedSize[1] = settings.outputHeight;
    m_initialisedQuality = quality;
    m_initFlags = (depthInverted ? kInitDepthInverted : 0) | (m_maskInput != 0 ? kInitMaskInput : 0);
    xess::InitParams params;
    params.outputWidth = Unsigned(settings.outputWidth);
    params.outputHeight = Unsigned(settings.outputHeight);
    params.qualitySetting = quality;
    params.initFlags = m_initFlags;
    if (m_init(m_context, params) == xess::kOk)
        m_needsInitialisation = 0;
}

bool XessUpscaler::Evaluate(const UpscaleInputs& inputs)
{
    const auto* parameters = static_cast<const UpscaleRenderParameters*>(inputs.renderParameters);
    if (parameters == nullptr || m_context == 0)
        return false;
    const UpscalerSettings& settings = inputs.settings != nullptr ? *inputs.settings : m_applied;
    m_setVelocityScale(m_context, static_cast<float>(settings.outputWidth) * parameters->motionVectorScale[0],
                       static_cast<float>(settings.outputHeight) * parameters->motionVectorScale[1]);
    xess::ExecuteParams params;
    params.color = inputs.color;
    params.motionVectors = inputs.motionVectors;
    params.depth = inputs.depth;
    params.output = inputs.output;
    // The device has no default texture to stand in for an absent mask: none is passed then.
    params.responsiveMask = m_maskInput != 0 ? inputs.optional[0] : nullptr;
    params.jitterOffset[0] = parameters->jitterOffset[0];
    params.jitterOffset[1] = parameters->jitterOffset[1];
    params.exposureScale = m_exposureScale;
    params.reset = parameters->reset != 0;
    params.inputWidth = Unsigned(parameters->renderWidth);
    params.inputHeight = Unsigned(parameters->renderHeight);
    return m_execute(m_context, inputs.commandList, params) == xess::kOk;
}
