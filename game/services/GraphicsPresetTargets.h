#pragma once
// What the graphics presets change and read outside the game services: the options of the
// settings screens, the graphics parameter manager's overrides, the device's performance score
// and card class, the frame-delta limit and the controlled character's model override. The
// assembly installs one implementation in g_graphicsPresetTargets while the systems live; without
// it the presets change nothing and the score reads 0. Main thread only.
#include <cstdint>

// The graphics options a preset sets, named by the preset definition's columns (2 to 17).
enum class GraphicsOption : uint32_t {
    kA = 2, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kWorld, kUpscaler, kFrameRate, kK, kL, kM,
};

// The upscaler settings of the card class.
enum class UpscalerSetting : uint32_t { kMode, kQuality, kFrameGeneration, kLowLatency, kSharpening };

class GraphicsPresetTargets {
public:
    virtual void SetOption(GraphicsOption option, int32_t value) = 0;
    // The parameter manager's own copy of options A and C.
    virtual void SetManagerOption(GraphicsOption option, int32_t value) = 0;
    virtual void SetUpscalerSetting(UpscalerSetting setting, int32_t value) = 0;
    // A situation override of an option (present: its row was found).
    virtual void SetOverride(GraphicsOption option, bool present, int32_t value) = 0;
    virtual void SetFrameRateOverride(bool present, uint32_t numerator, uint32_t denominator) = 0;
    // The frame-rate pair of a frame-rate row.
    virtual void GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator) const = 0;

    virtual float GetPerformanceScore() const = 0;
    // Whether the display configuration allows option L.
    virtual bool AllowsOptionL() const = 0;
    // 1 to 7.
    virtual uint32_t GetGraphicsCardClass() const = 0;
    virtual bool IsSteamDeck() const = 0;
    virtual void SetFrameDeltaLimit(uint32_t framesPerSecond) = 0;
    // The controlled character holds a valid model override row.
    virtual bool HasModelOverride() const = 0;

protected:
    ~GraphicsPresetTargets() = default;
};

extern GraphicsPresetTargets* g_graphicsPresetTargets;
