#pragma once
// RumbleMixer: mixes up to eight running vibrations, each a pair of curves scaled by an
// intensity, into the two motor levels of the active pad once per frame. With a haptics sink
// (sound-driven vibration), the sink plays the named effects and its levels are what the pad
// gets. Owned by the input system; main thread only.
#include <cstdint>

class HapticsSink;
class PadManager;

struct VibrationRequest {
    int32_t smallCurve = -1;  // 0..6, -1 none
    float smallIntensity = 0.0f;
    int32_t largeCurve = -1;
    float largeIntensity = 0.0f;
    float duration = 0.0f;  // milliseconds
    float elapsed = 0.0f;
    bool active = false;
    bool loop = false;
    int32_t hapticsHandle = -1;
    float fade = 0.0f;
    char effectName[128] = {};
};

constexpr uint32_t kVibrationCurveCount = 7;
constexpr uint32_t kVibrationCurveSamples = 61;
// Sample `index` (0..60) of curve `curve` (0..6).
float VibrationCurveSample(uint32_t curve, uint32_t index);

class RumbleMixer {
public:
    static constexpr uint32_t kSlotCount = 8;

    // The slot index that took the request, or -1 when every slot runs.
    int32_t AddVibration(const VibrationRequest& request);
    void Update(float milliseconds);

    const VibrationRequest& Slot(uint32_t index) const { return m_slots[index]; }
    VibrationRequest& Slot(uint32_t index) { return m_slots[index]; }
    float SmallLevel() const { return m_small; }
    float LargeLevel() const { return m_large; }
    bool IsVibrating() const { return m_vibrating; }

    PadManager* padManager = nullptr;
    HapticsSink* sink = nullptr;
    bool vibrationSetting = true;  // the options' vibration switch
    // Set by the input system each frame: vibration is silent while the application is
    // minimised, or inactive without background input.
    bool silenced = false;

private:
    VibrationRequest m_slots[kSlotCount];
    float m_small = 0.0f;
    float m_large = 0.0f;
    bool m_vibrating = false;
};
