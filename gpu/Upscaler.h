#pragma once
// Upscaler: one of the device's upscaler slots (the built-in pass, the vendor upscalers, the
// frame-generation framework). The device owns each present slot and destroys it with
// Shutdown then delete. Capability bits: 0x01 upscaling, 0x02 frame generation, 0x04 low
// latency, 0x08 the third kind of feature. For now only the slot's kind and capabilities exist;
// features are not acquired yet. Main thread, except GetOptimalSettings, which a render worker may
// call while translating.
#include <cstdint>

// What an upscaler answers for a quality type and output size: the render size it wants, the
// range it accepts and its sharpness.
struct UpscalerOptimalSettings {
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;
    int32_t maximumWidth = 0;
    int32_t maximumHeight = 0;
    float sharpness = 0.0f;
};

// The player's quality choice: 0 native anti-aliasing, 1 ultra quality, 2 quality, 3 balanced,
// 4 performance, 5 ultra performance, 6 ultra quality plus, 255 automatic.
constexpr uint8_t kUpscalerQualityNative = 0;
constexpr uint8_t kUpscalerQualityAutomatic = 255;

class Upscaler {
public:
    static constexpr uint32_t kSlotCount = 6;
    static constexpr uint32_t kCapabilityUpscaling = 0x01;
    static constexpr uint32_t kCapabilityFrameGeneration = 0x02;
    static constexpr uint32_t kCapabilityLowLatency = 0x04;
    static constexpr uint32_t kCapabilityThird = 0x08;

    Upscaler(uint32_t kind, uint32_t capabilities) : m_kind(kind), m_capabilities(capabilities) {}
    virtual ~Upscaler() = default;
    Upscaler(const Upscaler&) = delete;
    Upscaler& operator=(const Upscaler&) = delete;

    // Gives up every feature the slot holds.
    virtual void Shutdown() { m_enabledFeatures = 0; }

    // False when the upscaler has no settings for that quality type.
    virtual bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                    int32_t outputHeight)
    {
        (void)out, (void)quality, (void)outputWidth, (void)outputHeight;
        return false;
    }

    uint32_t Kind() const { return m_kind; }
    // Bit n set: quality type n is supported.
    uint8_t SupportedQualities() const { return m_supportedQualities; }
    void SetSupportedQualities(uint8_t mask) { m_supportedQualities = mask; }
    uint32_t Capabilities() const { return m_capabilities; }
    uint8_t EnabledFeatures() const { return m_enabledFeatures; }

protected:
    uint32_t m_kind;
    uint32_t m_capabilities;
    uint8_t m_enabledFeatures = 0;
    uint8_t m_supportedQualities = 0;
};
