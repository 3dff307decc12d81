// The device's upscaler slots.
#include "gpu/GpuDeviceBase.h"

Upscaler* GpuDeviceBase::GetUpscaler(uint32_t kind) const
{
    return kind < Upscaler::kSlotCount ? m_upscalers[kind].get() : nullptr;
}

void GpuDeviceBase::SetUpscaler(uint32_t kind, std::unique_ptr<Upscaler> upscaler)
{
    if (kind >= Upscaler::kSlotCount)
        return;
    DestroyUpscaler(kind);
    m_upscalers[kind] = std::move(upscaler);
}

void GpuDeviceBase::DestroyUpscaler(uint32_t kind)
{
    if (kind >= Upscaler::kSlotCount || m_upscalers[kind] == nullptr)
        return;
    m_upscalers[kind]->Shutdown();
    m_upscalers[kind].reset();
}

void GpuDeviceBase::UpdateUpscalerCapabilities(uint32_t firstMask)
{
    m_upscalingMask = 1u | firstMask;
    m_frameGenerationMask = 0;
    m_thirdFeatureMask = 0;
    for (uint32_t kind = 0; kind < Upscaler::kSlotCount; ++kind) {
        const Upscaler* upscaler = m_upscalers[kind].get();
        if (upscaler == nullptr)
            continue;
        if ((upscaler->Capabilities() & Upscaler::kCapabilityUpscaling) != 0)
            m_upscalingMask |= 1u << kind;
        if ((upscaler->Capabilities() & Upscaler::kCapabilityFrameGeneration) != 0)
            m_frameGenerationMask |= 1u << kind;
        if ((upscaler->Capabilities() & Upscaler::kCapabilityThird) != 0)
            m_thirdFeatureMask |= 1u << kind;
    }
}

bool GpuDeviceBase::GetUpscalerSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                        int32_t outputHeight) const
{
    if (out == nullptr)
        return false;
    if (m_appliedUpscalerKind == 1) {
        int32_t divisor = 10;
        switch (quality) {
        case kUpscalerQualityNative: divisor = 10; break;
        case 1: divisor = 13; break;
        case 2: divisor = 15; break;
        case 4: divisor = 20; break;
        case 5: divisor = 30; break;
        default: divisor = 17; break;
        }
        out->renderWidth = static_cast<int32_t>(int64_t{outputWidth} * 10 / divisor);
        out->renderHeight = static_cast<int32_t>(int64_t{outputHeight} * 10 / divisor);
        out->minimumWidth = quality == kUpscalerQualityNative ? outputWidth : outputWidth / 2;
        out->minimumHeight = quality == kUpscalerQualityNative ? outputHeight : outputHeight / 2;
        out->maximumWidth = outputWidth;
        out->maximumHeight = outputHeight;
        out->sharpness = 0.8f;
        return true;
    }
    Upscaler* upscaler = GetUpscaler(m_appliedUpscalerKind);
    if (upscaler == nullptr)
        return false;
    const bool supported = quality < 8 && (upscaler->SupportedQualities() >> quality & 1) != 0;
    if (quality != kUpscalerQualityAutomatic && !supported)
        return false;
    return upscaler->GetOptimalSettings(out, quality, outputWidth, outputHeight);
}

void GpuDeviceBase::ApplyUpscalerSettings()
{
    const UpscalerChoice& choice = m_upscalerChoice;
    if (Upscaler* framework = m_upscalers[2].get()) {
        if (choice.latencyMode != 0 && (framework->Capabilities() & Upscaler::kCapabilityLowLatency) != 0) {
            framework->SetRequestedFeature(2, true);
            framework->SetLatencyBoost(choice.latencyMode == 2);
        } else if (choice.latencyMode == 0) {
            framework->SetRequestedFeature(2, false);
        }
    }
    m_appliedUpscalerKind = choice.selectedKind;
    for (uint32_t kind = 0; kind < Upscaler::kSlotCount; ++kind) {
        Upscaler* upscaler = m_upscalers[kind].get();
        if (upscaler == nullptr)
            continue;
        if (kind != choice.selectedKind) {
            upscaler->SetRequestedFeature(0, false);
            upscaler->SetRequestedFeature(1, false);
            continue;
        }
        if ((upscaler->Capabilities() & Upscaler::kCapabilityUpscaling) != 0)
            upscaler->SetRequestedFeature(0, true);
        if ((upscaler->Capabilities() & Upscaler::kCapabilityFrameGeneration) != 0)
            upscaler->SetRequestedFeature(1, choice.frameGeneration != 0);
        UpscalerSettings& settings = upscaler->Settings();
        settings.quality = choice.quality;
        settings.frameGenerationHold = choice.frameGenerationHold;
        settings.sharpness = choice.sharpness;
        settings.outputWidth = choice.outputWidth;
        settings.outputHeight = choice.outputHeight;
    }
}

void GpuDeviceBase::UpdateUpscalers()
{
    for (auto& upscaler : m_upscalers)
        if (upscaler != nullptr)
            upscaler->UpdateAcquiredFeatures();
    for (auto& upscaler : m_upscalers)
        if (upscaler != nullptr)
            upscaler->EnableCountedFeaturesAndBeginFrame();
}
