#pragma once
// SoundEnvironment: the occlusion and reverb sampling of positional sounds. Probes placed in the
// world (a character's voice probe, an emitter's own probe) are updated with a point and a range;
// emitters sharing a probe take its occlusion and reverb. The environment exists only while the
// sound system runs (g_soundEnvironment is null otherwise). This is the least the components
// need: it keeps what it was asked so that the sampling can be added behind it. Main thread and
// the components' posted calls (each probe is written by its owner only).
#include <cstdint>

#include "platform/core/Vector3.h"

// The state block of one probe.
struct SoundProbeState {
    static constexpr uint32_t kEmitterSlots = 32;
    // Flag bit 0: the probe holds a valid sample.
    static constexpr uint32_t kFlagValid = 0x1;

    Vector3 position;
    Vector3 sampledPosition;
    uint32_t areaValue = 0;
    float gain = 1.0f;
    float range = 0.0f;
    uint32_t flags = 0;
    uint32_t emitterCount = 0;
    Vector3 emitters[kEmitterSlots];

    // Back to the defaults: positions at the origin, the given area value, gain 1.0, no sample,
    // every table empty.
    static void Reset(SoundProbeState* state, uint32_t defaultAreaValue)
    {
        *state = SoundProbeState{};
        state->areaValue = defaultAreaValue;
    }
};

// A probe object: a head, a count and its state block.
struct SoundEnvironmentProbe {
    void* head = nullptr;
    uint32_t count = 0;
    SoundProbeState state;
};

class SoundEnvironment {
public:
    bool UsesProbes() const { return m_usesProbes; }
    void SetUsesProbes(bool on) { m_usesProbes = on; }
    uint32_t GetDefaultAreaValue() const { return m_defaultAreaValue; }
    void SetDefaultAreaValue(uint32_t value) { m_defaultAreaValue = value; }

    // Samples occlusion and reverb for the probe at the point within the range.
    void UpdateProbe(SoundProbeState* state, const Vector3& point, float range)
    {
        state->position = point;
        state->sampledPosition = point;
        state->range = range;
        state->flags |= SoundProbeState::kFlagValid;
        ++m_probeUpdates;
    }
    uint64_t GetProbeUpdateCount() const { return m_probeUpdates; }

private:
    bool m_usesProbes = true;
    uint32_t m_defaultAreaValue = 0;
    uint64_t m_probeUpdates = 0;
};

extern SoundEnvironment* g_soundEnvironment;
