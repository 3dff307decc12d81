#pragma once
// GraphicsPresetBridge: what the graphics presets change and read, answered by the subsystems
// that hold it: the graphics parameter manager's options, upscaler settings, overrides, card class
// and frame-delta limit, the GPU device's display figures and the storefront's Steam Deck answer.
// The world-system builder installs it as g_graphicsPresetTargets while the systems live. Main
// thread only.
#include "game/services/GraphicsPresetTargets.h"

class GraphicsPresetBridge final : public GraphicsPresetTargets {
public:
    // The second feature word's flag that allows option L.
    static constexpr uint32_t kOptionLFeature = 0x4;

    void SetOption(GraphicsOption option, int32_t value) override;
    void SetManagerOption(GraphicsOption option, int32_t value) override;
    void SetUpscalerSetting(UpscalerSetting setting, int32_t value) override;
    void SetOverride(GraphicsOption option, bool present, int32_t value) override;
    void SetFrameRateOverride(bool present, uint32_t numerator, uint32_t denominator) override;
    void GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator) const override;
    float GetPerformanceScore() const override;
    bool AllowsOptionL() const override;
    uint32_t GetGraphicsCardClass() const override;
    bool IsSteamDeck() const override;
    void SetFrameDeltaLimit(uint32_t framesPerSecond) override;
    bool HasModelOverride() const override { return false; }
};
