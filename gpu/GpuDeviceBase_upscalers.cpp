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
