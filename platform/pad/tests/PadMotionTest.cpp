#include "platform/pad/PadMotion.h"

#include <gtest/gtest.h>

#include "platform/pad/PadReport.h"

namespace {

PadCalibration GoodCalibration()
{
    PadCalibration c;
    for (int i = 0; i < 3; ++i) {
        c.gyroBias[i] = 10;
        c.gyroPlus[i] = 10 + 8000;  // 8000 units at 500 degrees per second: 16 units per degree
        c.gyroMinus[i] = 10 - 8000;
        c.accelPlus[i] = 8192;
        c.accelMinus[i] = -8192;
    }
    c.ratePlus = 500;
    c.rateMinus = 500;
    return c;
}

TEST(PadMotionTest, AnAxisWithoutRangeFailsTheCalibration)
{
    PadCalibration c = GoodCalibration();
    c.gyroPlus[0] = c.gyroMinus[0] = c.gyroBias[0];
    PadMotionState state;
    PadMotion::Calibrate(&state, c, true);
    EXPECT_EQ(state.calibrated, 0);
    PadMotion::Calibrate(&state, GoodCalibration(), true);
    EXPECT_EQ(state.calibrated, 1);
    EXPECT_FLOAT_EQ(state.tickLength, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(state.accelScale[1], 2.0f / 16384.0f);
}

TEST(PadMotionTest, CalibrationReportWordOrders)
{
    uint8_t report[41] = {0x05};
    for (int w = 0; w < 17; ++w)
        report[1 + 2 * w] = static_cast<uint8_t>(w + 1);
    PadCalibration cable, grouped;
    ASSERT_TRUE(ParsePadCalibration(report, sizeof(report), false, &cable));
    ASSERT_TRUE(ParsePadCalibration(report, sizeof(report), true, &grouped));
    EXPECT_EQ(cable.gyroPlus[1], 6);   // x+, x-, y+ ...
    EXPECT_EQ(cable.gyroMinus[0], 5);
    EXPECT_EQ(grouped.gyroPlus[1], 5);  // x+, y+, z+, x- ...
    EXPECT_EQ(grouped.gyroMinus[0], 7);
    EXPECT_EQ(cable.ratePlus, 10);
    EXPECT_EQ(cable.accelMinus[2], 17);
    EXPECT_FALSE(ParsePadCalibration(report, 34, false, &cable));
}

TEST(PadMotionTest, TheFirstTenReportsGiveNoRotation)
{
    PadMotionState state;
    PadMotion::Calibrate(&state, GoodCalibration(), true);
    PadReport spinning;
    spinning.gyro[0] = 4000;
    spinning.accel[0] = 8192;
    PadStateEntry previous;
    for (int i = 0; i < kPadMotionWarmUpReports; ++i) {
        PadStateEntry entry;
        spinning.sensorTime = 1000u * static_cast<uint32_t>(i);
        PadMotion::Process(&state, 9, false, i == 0 ? nullptr : &previous, &entry, spinning);
        EXPECT_EQ(entry.angularVelocity[0], 0.0f);
        EXPECT_EQ(entry.acceleration[0], 0.0f);
        EXPECT_EQ(entry.acceleration[1], 1.0f);
        EXPECT_EQ(entry.orientation[3], 1.0f);
        previous = entry;
    }
    PadStateEntry entry;
    spinning.sensorTime = 1000u * kPadMotionWarmUpReports;
    PadMotion::Process(&state, 9, false, &previous, &entry, spinning);
    EXPECT_GT(entry.angularVelocity[0], 0.0f);
    EXPECT_GT(entry.orientation[0], 0.0f);
    EXPECT_NEAR(entry.acceleration[0], 1.0f, 1e-6f);
}

TEST(PadMotionTest, SensorClockWraps)
{
    EXPECT_EQ(PadSensorTicks(65530, 10, true), 16u);
    EXPECT_EQ(PadSensorTicks(0xFFFFFFF0u, 0x10u, false), 0x20u);
    EXPECT_EQ(PadSensorTicks(100, 300, true), 200u);
}

TEST(PadMotionTest, AStillPadsBiasFollowsAFiveUnitOffset)
{
    PadMotionState state;
    PadMotion::Calibrate(&state, GoodCalibration(), true);
    PadReport still;
    for (int i = 0; i < 3; ++i)
        still.gyro[i] = 15;  // 5 units above the bias of 10
    PadStateEntry previous, entry;
    for (int i = 0; i < kPadMotionWarmUpReports + 250; ++i) {
        still.sensorTime = static_cast<uint32_t>(i) * 3000u;
        PadMotion::Process(&state, 9, false, i == 0 ? nullptr : &previous, &entry, still);
        previous = entry;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(state.gyroBias[i], 15.0f);
    EXPECT_NEAR(entry.angularVelocity[0], 0.0f, 1e-6f);
    // Without bit 0 of the motion flags the bias stays.
    PadMotion::Calibrate(&state, GoodCalibration(), true);
    for (int i = 0; i < kPadMotionWarmUpReports + 250; ++i)
        PadMotion::Process(&state, 8, false, nullptr, &entry, still);
    EXPECT_FLOAT_EQ(state.gyroBias[0], 10.0f);
}

}  // namespace
