#pragma once
// GyroBiasEstimator: re-estimates a pad's gyroscope bias from windows of 250 raw samples while
// the pad lies still (quick correction) or nearly still over several windows (slow correction).
// Owned by a pad slot; used under the driver's slot lock.
#include <cstdint>

struct PadCalibration;

class GyroBiasEstimator {
public:
    void Configure(const PadCalibration& calibration);
    void Disable() { *this = GyroBiasEstimator(); }
    bool IsEnabled() const { return m_enabled != 0; }
    // True with the new bias in `bias` when a window ends with a decision.
    bool AddSample(int32_t x, int32_t y, int32_t z, float (&bias)[3]);

private:
    void ClearWindow();
    bool Accept(const float (&next)[3], float (&bias)[3]);

    uint32_t m_enabled = 0;
    uint32_t m_mode = 0;  // bit 0 quick correction, bit 1 slow correction
    float m_bias[3] = {};
    float m_sensitivity[3] = {};
    float m_quickLimit[3] = {};
    float m_slowLimit[3] = {};
    float m_stillThreshold[3] = {};
    float m_steadyThreshold[3] = {};
    uint16_t m_windowLength = 250;
    uint16_t m_count = 0;
    int32_t m_sum[3] = {};
    int32_t m_min[3] = {};
    int32_t m_max[3] = {};
    int64_t m_accumulated[3] = {};
    int32_t m_accumulatedWindows = 0;
    int32_t m_windowsSinceDecision = 0;
};
