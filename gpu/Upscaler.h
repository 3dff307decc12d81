#pragma once
// Upscaler: one of the device's upscaler slots (the built-in pass, the vendor upscalers, the
// frame-generation framework). The device owns each present slot and destroys it with
// Shutdown then delete. Capability bits: 0x01 upscaling, 0x02 frame generation, 0x04 low
// latency, 0x08 the third kind of feature. For now only the slot's kind and capabilities exist;
// features are not acquired yet. Main thread.
#include <cstdint>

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

    uint32_t Kind() const { return m_kind; }
    uint32_t Capabilities() const { return m_capabilities; }
    uint8_t EnabledFeatures() const { return m_enabledFeatures; }

protected:
    uint32_t m_kind;
    uint32_t m_capabilities;
    uint8_t m_enabledFeatures = 0;
};
