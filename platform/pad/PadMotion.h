#pragma once
// PadMotion: a pad's motion sensors. At attach the calibration feature report becomes per-axis
// biases and scales; each stored report's raw gyroscope and accelerometer values become angular
// velocity (radians per second) and acceleration (g), integrated into an orientation on the
// pad's own sensor clock. Per slot, used under the driver's slot lock.
#include <cstddef>
#include <cstdint>

#include "platform/pad/GyroBiasEstimator.h"

struct PadReport;
struct PadStateEntry;

// The calibration feature report's 17 values, in this order whatever the connection.
struct PadCalibration {
    int16_t gyroBias[3] = {};
    int16_t gyroPlus[3] = {};
    int16_t gyroMinus[3] = {};
    int16_t ratePlus = 0;
    int16_t rateMinus = 0;
    int16_t accelPlus[3] = {};
    int16_t accelMinus[3] = {};
};

// `report` at the report id; the six gyroscope words come x+, x-, y+, y-, z+, z- from a
// cable-connected pad and x+, y+, z+, x-, y-, z- behind the wireless adapter and over Bluetooth.
// False when the report is shorter than its 17 words.
bool ParsePadCalibration(const uint8_t* report, size_t size, bool grouped, PadCalibration* out);

struct PadMotionState {
    uint8_t calibrated = 0;
    float gyroBias[3] = {};
    float gyroScale[3] = {};
    float accelOffset[3] = {};
    float accelScale[3] = {};
    float tickLength = 0.0f;  // microseconds per sensor tick
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t warmUp = 0;
    GyroBiasEstimator estimator;
};

constexpr int32_t kPadMotionWarmUpReports = 10;
constexpr uint32_t kPadMotionFlagBiasEstimation = 0x1;
constexpr uint32_t kPadMotionFlagReadMotion = 0x8;

// Sensor ticks from `previous` to `now`; the DualShock 4's counter has 16 bits.
uint32_t PadSensorTicks(uint32_t previous, uint32_t now, bool dualShock4);

class PadMotion {
public:
    // Sets the calibrated flag, or leaves it clear when an axis has no range.
    static void Calibrate(PadMotionState* state, const PadCalibration& calibration, bool dualSenseFamily);
    // Fills the entry's sensor time and motion values. `previous` is the newest entry before this
    // one (null for the first); a DualShock 4's 16-bit sensor clock wraps at 65,536.
    static void Process(PadMotionState* state, uint32_t motionFlags, bool dualShock4, const PadStateEntry* previous,
                        PadStateEntry* entry, const PadReport& report);
};
