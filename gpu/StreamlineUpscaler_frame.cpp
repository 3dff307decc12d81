// The frame-generation framework's upscaler: the per-frame step, evaluation, optimal settings
// and its three features.
#include "gpu/StreamlineUpscaler.h"

#include "gpu/GameWindow.h"
#include "gpu/UpscalerQuality.h"
#include "gpu/commands/GpuPackets.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sl = host::upscale::sl;

namespace {

constexpr uint32_t kFrameGenerationFlags = 10;
constexpr uint32_t kHudlessColorState = 0xC0;  // shader resource for pixel and other stages
constexpr uint32_t kTagLifetimeUntilEvaluation = 1;
constexpr uint32_t kPresetDefault = 3;

// The library's feature number of a feature index.
uint32_t LibraryFeature(uint32_t index)
{
    switch (index) {
    case 0: return sl::kFeatureDlss;
    case 1: return sl::kFeatureFrameGeneration;
    default: return sl::kFeatureReflex;
    }
}

}  // namespace

sl::DlssOptions StreamlineUpscaler::MakeDlssOptions(uint8_t quality, int32_t outputWidth, int32_t outputHeight,
                                                    float sharpness)
{
    sl::DlssOptions options;
    options.outputWidth = static_cast<uint32_t>(std::max(outputWidth, 0));
    options.outputHeight = static_cast<uint32_t>(std::max(outputHeight, 0));
    options.mode = DlssModeForQuality(quality, options.outputWidth, options.outputHeight);
    options.sharpness = std::clamp(sharpness, 0.0f, 1.0f);
    options.preExposure = 1.0f;
    options.exposureScale = 1.0f;
    options.hdrColor = true;
    options.autoExposure = false;
    // Native anti-aliasing, quality, balanced and performance take preset 3; the others the default.
    for (uint32_t i = 0; i < 4; ++i)
        options.presets[i] = kPresetDefault;
    return options;
}

void StreamlineUpscaler::SetFeatureLoaded(uint32_t feature, bool loaded)
{
    if (m_entries.setFeatureLoaded != nullptr)
        m_entries.setFeatureLoaded(feature, loaded);
}

void StreamlineUpscaler::ReloadAroundSwapChain(uint32_t feature, bool loaded)
{
    GameWindow* window = MainWindow();
    if (window != nullptr)
        window->OnDeviceLost();
    SetFeatureLoaded(feature, loaded);
    if (window != nullptr)
        window->Restore();
}

bool StreamlineUpscaler::EnableFeature(uint32_t index)
{
    if (index > 2 || m_entries.setFeatureLoaded == nullptr)
        return false;
    if (index == 1) {
        WaitForGpuIdle();
        ReloadAroundSwapChain(sl::kFeatureFrameGeneration, true);
        return true;
    }
    return m_entries.setFeatureLoaded(LibraryFeature(index), true) == sl::kOk;
}

void StreamlineUpscaler::DisableFeature(uint32_t index)
{
    switch (index) {
    case 0:
        WaitForGpuIdle();
        if (m_functions.dlssSetOptions != nullptr) {
            sl::DlssOptions off;
            m_functions.dlssSetOptions(m_viewport, off);
        }
        SetFeatureLoaded(sl::kFeatureDlss, false);
        break;
    case 1:
        WaitForGpuIdle();
        if (m_functions.frameGenerationSetOptions != nullptr) {
            sl::FrameGenerationOptions off;
            m_functions.frameGenerationSetOptions(m_viewport, off);
        }
        ReloadAroundSwapChain(sl::kFeatureFrameGeneration, false);
        break;
    case 2:
        SendLatencyOptions(false);
        SetFeatureLoaded(sl::kFeatureReflex, false);
        break;
    default: break;
    }
}

void StreamlineUpscaler::UpdateLatency()
{
    SendLatencyOptions(true);
    if (m_functions.reflexGetState != nullptr) {
        sl::LatencyState state;
        if (m_functions.reflexGetState(&state) == sl::kOk) {
            if (state.lowLatencyAvailable && state.reportAvailable) {
                const sl::LatencyReport& r = state.report;
                auto span = [](uint64_t from, uint64_t to) { return to > from ? to - from : 0; };
                m_latency.simulation = span(r.simulationStart, r.simulationEnd);
                m_latency.submit = span(r.submitStart, r.submitEnd);
                m_latency.present = span(r.presentStart, r.presentEnd);
                m_latency.driver = span(r.driverStart, r.driverEnd);
                m_latency.gpuRender = span(r.gpuRenderStart, r.gpuRenderEnd);
                m_latency.total = span(r.simulationStart, r.gpuRenderEnd);
                m_latency.render = span(r.submitStart, r.gpuRenderEnd);
            }
            m_flashIndicator = state.flashIndicatorDriverControlled ? 1 : 0;
            m_pingMessage = state.pingMessage;
        }
    }
    if (m_functions.reflexSleep != nullptr)
        m_functions.reflexSleep(m_currentToken);
}

void StreamlineUpscaler::BeginFrame(bool changed, const UpscalerSettings& settings)
{
    if (changed && (settings.outputWidth != m_outputSize[0] || settings.outputHeight != m_outputSize[1])) {
        m_outputSize[0] = settings.outputWidth;
        m_outputSize[1] = settings.outputHeight;
        WaitForGpuIdle();
    }
    m_previousToken = m_currentToken;
    if (m_entries.getNewFrameToken != nullptr)
        m_entries.getNewFrameToken(&m_currentToken);
    SetLatencyMarker(sl::kMarkerSimulationEnd, false);
    SetLatencyMarker(sl::kMarkerSubmitStart, false);

    const bool frameGeneration = (m_enabledFeatures & 0x02) != 0;
    if (frameGeneration && m_functions.frameGenerationSetOptions != nullptr) {
        sl::FrameGenerationOptions options;
        options.mode = settings.frameGenerationHold != 0 ? 0u : 1u;
        options.framesToGenerate = 1;
        options.flags = kFrameGenerationFlags;
        options.dynamicWidth = static_cast<uint32_t>(std::max(settings.outputWidth, 0)) / 2;
        options.dynamicHeight = static_cast<uint32_t>(std::max(settings.outputHeight, 0)) / 2;
        if (m_functions.frameGenerationGetState != nullptr) {
            sl::FrameGenerationState state;
            if (m_functions.frameGenerationGetState(m_viewport, &state, &options) == sl::kOk)
                m_frameGenerationStatus = state.status;
        }
        m_functions.frameGenerationSetOptions(m_viewport, options);
    }
    UpdateWorkTexture(frameGeneration);

    if ((m_enabledFeatures & 0x04) != 0)
        UpdateLatency();
    else
        m_flashIndicator = 0;
    SetLatencyMarker(sl::kMarkerInputSample, true);
    SetLatencyMarker(sl::kMarkerSimulationStart, true);

    if ((m_enabledFeatures & 0x01) != 0 && m_functions.dlssSetOptions != nullptr)
        m_functions.dlssSetOptions(m_viewport, MakeDlssOptions(settings.quality, settings.outputWidth,
                                                               settings.outputHeight, settings.sharpness));
}

bool StreamlineUpscaler::Evaluate(const UpscaleInputs& inputs)
{
    const auto* parameters = static_cast<const UpscaleRenderParameters*>(inputs.renderParameters);
    if (parameters == nullptr || m_entries.setConstants == nullptr || m_entries.setTag == nullptr ||
        m_entries.evaluateFeature == nullptr)
        return false;
    const UpscalerSettings& settings = inputs.settings != nullptr ? *inputs.settings : m_applied;

    sl::Constants constants;
    std::memcpy(constants.cameraToClip, parameters->viewToClip, sizeof(constants.cameraToClip));
    std::memcpy(constants.clipToPreviousClip, parameters->clipToPreviousClip, sizeof(constants.clipToPreviousClip));
    constants.jitterOffset[0] = parameters->jitterOffset[0];
    constants.jitterOffset[1] = parameters->jitterOffset[1];
    const int32_t output[2] = {settings.outputWidth, settings.outputHeight};
    const int32_t render[2] = {parameters->renderWidth, parameters->renderHeight};
    for (int axis = 0; axis < 2; ++axis)
        constants.motionVectorScale[axis] =
            render[axis] > 0 ? parameters->motionVectorScale[axis] * static_cast<float>(output[axis]) /
                                   static_cast<float>(render[axis])
                             : parameters->motionVectorScale[axis];
    constants.nearPlane = parameters->nearPlane;
    constants.farPlane = (settings.flags & UpscalerSettings::kInfiniteFarPlane) != 0
                             ? std::numeric_limits<float>::infinity()
                             : parameters->farPlane;
    constants.verticalFieldOfView = parameters->verticalFieldOfView;
    constants.aspectRatio = render[1] > 0 ? static_cast<float>(render[0]) / static_cast<float>(render[1]) : 0.0f;
    std::memcpy(constants.position, parameters->cameraPosition, sizeof(constants.position));
    std::memcpy(constants.up, parameters->cameraUp, sizeof(constants.up));
    std::memcpy(constants.right, parameters->cameraRight, sizeof(constants.right));
    std::memcpy(constants.forward, parameters->cameraForward, sizeof(constants.forward));
    constants.depthInverted = (settings.flags & UpscalerSettings::kDepthInverted) != 0;
    constants.reset = parameters->reset != 0;
    m_entries.setConstants(constants, m_currentToken, m_viewport);

    const uint32_t renderWidth = static_cast<uint32_t>(std::max(render[0], 0));
    const uint32_t renderHeight = static_cast<uint32_t>(std::max(render[1], 0));
    const sl::ResourceTag tags[6] = {
        {inputs.output, 4, kTagLifetimeUntilEvaluation, 0, 0},
        {inputs.color, 3, kTagLifetimeUntilEvaluation, renderWidth, renderHeight},
        {inputs.motionVectors, 1, kTagLifetimeUntilEvaluation, renderWidth, renderHeight},
        {inputs.depth, 0, kTagLifetimeUntilEvaluation, renderWidth, renderHeight},
        {inputs.optional[0], 36, kTagLifetimeUntilEvaluation, renderWidth, renderHeight},
        {inputs.optional[1], 37, kTagLifetimeUntilEvaluation, renderWidth, renderHeight},
    };
    m_entries.setTag(m_viewport, tags, 6, inputs.commandList);
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.evaluateFeature(sl::kFeatureDlss, m_currentToken, m_viewport, 1, inputs.commandList) == sl::kOk;
}

bool StreamlineUpscaler::PrepareHudlessColor(void* resource, uint32_t* requiredState)
{
    if (m_entries.setTag == nullptr)
        return false;
    const sl::ResourceTag tag{resource, 2, kTagLifetimeUntilEvaluation, 0, 0};
    m_entries.setTag(m_viewport, &tag, 1, nullptr);
    if (requiredState != nullptr)
        *requiredState = kHudlessColorState;
    return true;
}

bool StreamlineUpscaler::GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                            int32_t outputHeight)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (out == nullptr || m_functions.dlssGetOptimalSettings == nullptr)
        return false;
    sl::DlssOptimalSettings answer;
    if (m_functions.dlssGetOptimalSettings(MakeDlssOptions(quality, outputWidth, outputHeight, 1.0f), &answer) !=
        sl::kOk)
        return false;
    out->renderWidth = static_cast<int32_t>(answer.optimalWidth);
    out->renderHeight = static_cast<int32_t>(answer.optimalHeight);
    out->minimumWidth = static_cast<int32_t>(answer.minimumWidth);
    out->minimumHeight = static_cast<int32_t>(answer.minimumHeight);
    out->maximumWidth = static_cast<int32_t>(answer.maximumWidth);
    out->maximumHeight = static_cast<int32_t>(answer.maximumHeight);
    out->sharpness = answer.optimalSharpness;
    return true;
}
