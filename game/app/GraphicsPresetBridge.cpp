#include "game/app/GraphicsPresetBridge.h"

#include "gpu/GpuDevice.h"
#include "online/Storefront.h"
#include "render/GraphicsParameterManager.h"

void GraphicsPresetBridge::SetOption(GraphicsOption option, int32_t value)
{
    if (g_graphicsParameterManager != nullptr) {
        g_graphicsParameterManager->SetOption(static_cast<uint32_t>(option), value);
    }
}

void GraphicsPresetBridge::SetManagerOption(GraphicsOption option, int32_t value)
{
    SetOption(option, value);
}

void GraphicsPresetBridge::SetUpscalerSetting(UpscalerSetting setting, int32_t value)
{
    if (g_graphicsParameterManager != nullptr) {
        g_graphicsParameterManager->SetUpscalerSetting(static_cast<uint32_t>(setting), value);
    }
}

void GraphicsPresetBridge::SetOverride(GraphicsOption option, bool present, int32_t value)
{
    if (g_graphicsParameterManager != nullptr) {
        g_graphicsParameterManager->SetOverride(static_cast<uint32_t>(option), present, value);
    }
}

void GraphicsPresetBridge::SetFrameRateOverride(bool present, uint32_t numerator, uint32_t denominator)
{
    if (g_graphicsParameterManager != nullptr) {
        g_graphicsParameterManager->SetFrameRateOverride(present, numerator, denominator);
    }
}

void GraphicsPresetBridge::GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator) const
{
    ::GetFrameRateOverride(row, numerator, denominator);
}

float GraphicsPresetBridge::GetPerformanceScore() const
{
    const GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetDisplayFigures().performanceScore : 0.0f;
}

bool GraphicsPresetBridge::AllowsOptionL() const
{
    const GpuDevice* device = GpuDevice::Get();
    return device != nullptr && (device->GetDisplayFigures().featureWords[0] & kOptionLFeature) != 0;
}

uint32_t GraphicsPresetBridge::GetGraphicsCardClass() const
{
    return g_graphicsParameterManager != nullptr ? g_graphicsParameterManager->GetGraphicsCardClass() : 7;
}

bool GraphicsPresetBridge::IsSteamDeck() const
{
    return IsSteamRunningOnSteamDeck();
}

void GraphicsPresetBridge::SetFrameDeltaLimit(uint32_t framesPerSecond)
{
    if (g_graphicsParameterManager != nullptr) {
        g_graphicsParameterManager->SetFrameDeltaLimit(framesPerSecond);
    }
}
