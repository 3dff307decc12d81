#include "render/core/RenderSettings.h"

#include "gpu/GpuDevice.h"
#include "render/scene/RenderSceneInterface.h"

TORVALE_DEFINE_RUNTIME_TYPE(RenderSettings, TypedObject);

namespace {
constexpr uint8_t kFirstUpscalerMode = 2;
constexpr uint8_t kLastUpscalerMode = 5;
}  // namespace

bool IsAntiAliasingModeAvailable(uint8_t mode)
{
    if (mode == RenderSettings::kNoMode)
        return true;
    // Modes past the 16-bit mask are never available (a shift past it would wrap).
    if (mode >= 16)
        return false;
    const GpuDevice* device = GpuDevice::Get();
    return device != nullptr && (device->GetUpscalingMask() & 0xFFFFu & (1u << mode)) != 0;
}

RenderSettings::RenderSettings(uint8_t* requestedMode, const RenderSceneInterface* scene)
    : m_requestedMode(requestedMode), m_scene(scene)
{
    if (GpuDevice* device = GpuDevice::Get()) {
        antiAliasingMode = static_cast<uint8_t>(device->GetUpscalerChoice().selectedKind);
        device->GetUpscalerChoice().modeChangePending = 0;
    }
}

void RenderSettings::SetAntiAliasingMode(uint8_t mode)
{
    const uint8_t result = IsAntiAliasingModeAvailable(mode) ? mode : kNoMode;
    if (m_requestedMode != nullptr)
        *m_requestedMode = result;
    if (result != antiAliasingMode) {
        antiAliasingMode = result;
        Apply();
    }
}

void RenderSettings::Apply()
{
    const RenderSceneInterface::MainView* view = m_scene != nullptr ? m_scene->GetMainView() : nullptr;
    renderScale = 1.0f;
    antiAliasingQuality = kDefaultQuality;
    word14 = 0;
    if (!IsAntiAliasingModeAvailable(antiAliasingMode))
        return;
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    device->GetUpscalerChoice().selectedKind = antiAliasingMode;
    device->GetUpscalerChoice().modeChangePending = 0;
    device->SetAppliedUpscalerKind(antiAliasingMode);
    if (!IsQualitySupported(antiAliasingQuality))
        return;
    // Without a main view there is no size to ask about: the scale stays 1.0.
    if (view == nullptr || view->outputWidth == 0 || view->outputHeight == 0)
        return;
    device->GetUpscalerChoice().quality = antiAliasingQuality;
    UpscalerOptimalSettings sizes;
    if (device->GetUpscalerSettings(&sizes, antiAliasingQuality, static_cast<int32_t>(view->outputWidth),
                                    static_cast<int32_t>(view->outputHeight)) &&
        sizes.renderWidth > 0)
        renderScale = static_cast<float>(sizes.renderWidth) / static_cast<float>(view->outputWidth);
}

bool RenderSettings::IsQualitySupported(uint8_t quality) const
{
    const GpuDevice* device = GpuDevice::Get();
    const uint32_t mode = device != nullptr ? device->GetUpscalerChoice().selectedKind : antiAliasingMode;
    switch (mode) {
    case 0: return quality == 2 || quality == 3 || quality == 4 || quality == kDefaultQuality;
    case 1: return true;
    default: break;
    }
    if (mode < kFirstUpscalerMode || mode > kLastUpscalerMode || device == nullptr)
        return false;
    const Upscaler* plugin = device->GetUpscaler(mode);
    if (plugin == nullptr)
        return false;
    if (quality == kDefaultQuality)
        return true;
    return quality < 32 && (plugin->SupportedQualityMask() & (1u << quality)) != 0;
}
