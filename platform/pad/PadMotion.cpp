#include "platform/pad/PadMotion.h"

#include <cmath>
#include <cstdlib>

#include "platform/pad/PadReport.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

int16_t CalibrationWord(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void ResetMotion(PadMotionState* state, PadStateEntry* entry)
{
    for (int i = 0; i < 3; ++i) {
        entry->angularVelocity[i] = 0.0f;
        entry->acceleration[i] = i == 1 ? 1.0f : 0.0f;
        entry->orientation[i] = state->orientation[i] = 0.0f;
    }
    entry->orientation[3] = state->orientation[3] = 1.0f;
}

}  // namespace

uint32_t PadSensorTicks(uint32_t previous, uint32_t now, bool dualShock4)
{
    if (dualShock4 && now < previous)
        return now + 65536u - previous;
    return now - previous;
}

bool ParsePadCalibration(const uint8_t* report, size_t size, bool grouped, PadCalibration* out)
{
    if (report == nullptr || size < 1 + 17 * 2)
        return false;
    int16_t w[17];
    for (int i = 0; i < 17; ++i)
        w[i] = CalibrationWord(report + 1 + 2 * i);
    PadCalibration c;
    for (int i = 0; i < 3; ++i) {
        c.gyroBias[i] = w[i];
        c.gyroPlus[i] = grouped ? w[3 + i] : w[3 + 2 * i];
        c.gyroMinus[i] = grouped ? w[6 + i] : w[4 + 2 * i];
        c.accelPlus[i] = w[11 + 2 * i];
        c.accelMinus[i] = w[12 + 2 * i];
    }
    c.ratePlus = w[9];
    c.rateMinus = w[10];
    *out = c;
    return true;
}

void PadMotion::Calibrate(PadMotionState* state, const PadCalibration& c, bool dualSenseFamily)
{
    *state = PadMotionState();
    float range[3];
    for (int i = 0; i < 3; ++i) {
        range[i] = std::fabs(static_cast<float>(c.gyroPlus[i] - c.gyroBias[i])) +
                   std::fabs(static_cast<float>(c.gyroMinus[i] - c.gyroBias[i]));
        if (range[i] == 0.0f)
            return;
    }
    const float rate = (static_cast<float>(c.ratePlus) + static_cast<float>(c.rateMinus)) * 0.5f * kDegreesToRadians;
    for (int i = 0; i < 3; ++i) {
        state->gyroBias[i] = c.gyroBias[i];
        state->gyroScale[i] = rate / (range[i] * 0.5f);
        const float span = std::fabs(static_cast<float>(c.accelPlus[i])) + std::fabs(static_cast<float>(c.accelMinus[i]));
        state->accelOffset[i] = static_cast<float>(c.accelPlus[i]) - span * 0.5f;
        state->accelScale[i] = span == 0.0f ? 0.0f : 2.0f / span;
    }
    state->tickLength = dualSenseFamily ? 1.0f / 3.0f : 16.0f / 3.0f;
    state->calibrated = 1;
    state->estimator.Configure(c);
}

void PadMotion::Process(PadMotionState* state, uint32_t motionFlags, bool dualShock4, const PadStateEntry* previous,
                        PadStateEntry* entry, const PadReport& report)
{
    entry->sensorTime = report.sensorTime;
    if (state->warmUp < kPadMotionWarmUpReports) {
        ResetMotion(state, entry);
        ++state->warmUp;
        return;
    }
    if ((motionFlags & kPadMotionFlagBiasEstimation) != 0)
        state->estimator.AddSample(report.gyro[0], report.gyro[1], report.gyro[2], state->gyroBias);
    float w[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = (static_cast<float>(report.gyro[i]) - state->gyroBias[i]) * state->gyroScale[i];
        entry->angularVelocity[i] = w[i];
        entry->acceleration[i] = (static_cast<float>(report.accel[i]) - state->accelOffset[i]) * state->accelScale[i];
    }
    const uint32_t ticks = previous == nullptr ? 0 : PadSensorTicks(previous->sensorTime, report.sensorTime, dualShock4);
    const float dt = static_cast<float>(static_cast<double>(ticks) * state->tickLength * 1e-6);
    // q' = q + dt/2 (q * w), w a pure quaternion; Hamilton product.
    float* q = state->orientation;
    const float half = dt * 0.5f;
    float next[4] = {
        q[0] + half * (q[3] * w[0] + q[1] * w[2] - q[2] * w[1]),
        q[1] + half * (q[3] * w[1] + q[2] * w[0] - q[0] * w[2]),
        q[2] + half * (q[3] * w[2] + q[0] * w[1] - q[1] * w[0]),
        q[3] + half * (-q[0] * w[0] - q[1] * w[1] - q[2] * w[2]),
    };
    const float length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
    for (int i = 0; i < 4; ++i) {
        q[i] = length > 0.0f ? next[i] / length : (i == 3 ? 1.0f : 0.0f);
        entry->orientation[i] = q[i];
    }
}
