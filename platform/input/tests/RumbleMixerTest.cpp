#include "platform/input/HapticsSink.h"
#include "platform/input/PadManager.h"
#include "platform/input/RumbleMixer.h"
#include "platform/input/tests/FakePadDriver.h"
#include "platform/input/tests/InputTestWindow.h"

#include <string>
#include <vector>

namespace {

VibrationRequest Request(int32_t largeCurve, float largeIntensity, float duration, bool loop = false)
{
    VibrationRequest request;
    request.largeCurve = largeCurve;
    request.largeIntensity = largeIntensity;
    request.duration = duration;
    request.loop = loop;
    return request;
}

TEST(RumbleMixerTest, ConstantCurveHoldsForTheDurationThenStops)
{
    RumbleMixer mixer;
    ASSERT_EQ(mixer.AddVibration(Request(6, 1.0f, 1000.0f)), 0);
    for (int elapsed = 0; elapsed <= 1000; elapsed += 100) {
        mixer.Update(100.0f);
        EXPECT_FLOAT_EQ(mixer.LargeLevel(), 0.5f) << elapsed;
        EXPECT_FLOAT_EQ(mixer.SmallLevel(), 0.0f);
    }
    mixer.Update(100.0f);
    EXPECT_FLOAT_EQ(mixer.LargeLevel(), 0.0f);
    EXPECT_FALSE(mixer.Slot(0).active);
}

TEST(RumbleMixerTest, LoopingVibrationGoesOn)
{
    RumbleMixer mixer;
    mixer.AddVibration(Request(6, 1.0f, 1000.0f, true));
    for (int i = 0; i < 50; ++i)
        mixer.Update(100.0f);
    EXPECT_FLOAT_EQ(mixer.LargeLevel(), 0.5f);
    EXPECT_TRUE(mixer.Slot(0).active);
}

TEST(RumbleMixerTest, RequestsAreCleanedAndANinthIsRefused)
{
    RumbleMixer mixer;
    VibrationRequest request = Request(9, 3.0f, 100.0f);
    request.smallCurve = -4;
    request.smallIntensity = -1.0f;
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(mixer.AddVibration(request), i);
    EXPECT_EQ(mixer.AddVibration(request), -1);
    EXPECT_EQ(mixer.Slot(0).largeCurve, -1);
    EXPECT_EQ(mixer.Slot(0).smallCurve, -1);
    EXPECT_FLOAT_EQ(mixer.Slot(0).largeIntensity, 1.0f);
    EXPECT_FLOAT_EQ(mixer.Slot(0).smallIntensity, 0.0f);
}

TEST(RumbleMixerTest, SumsClampAndSilenceGivesZero)
{
    RumbleMixer mixer;
    mixer.AddVibration(Request(6, 1.0f, 1000.0f));
    mixer.AddVibration(Request(6, 1.0f, 1000.0f));
    mixer.AddVibration(Request(6, 1.0f, 1000.0f));
    mixer.Update(10.0f);
    EXPECT_FLOAT_EQ(mixer.LargeLevel(), 1.0f);
    mixer.silenced = true;
    mixer.Update(10.0f);
    EXPECT_FLOAT_EQ(mixer.LargeLevel(), 0.0f);
}

TEST(VibrationCurvesTest, ShapesHoldTheirLandmarks)
{
    EXPECT_FLOAT_EQ(VibrationCurveSample(0, 0), 0.0f);
    EXPECT_NEAR(VibrationCurveSample(0, 30), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(VibrationCurveSample(1, 10), 1.0f);
    EXPECT_NEAR(VibrationCurveSample(1, 60), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(VibrationCurveSample(2, 59), 0.0f);
    EXPECT_NEAR(VibrationCurveSample(3, 15), 0.5f, 1e-5);
    EXPECT_NEAR(VibrationCurveSample(4, 15), 0.0f, 1e-5);
    EXPECT_NEAR(VibrationCurveSample(4, 30), 1.0f, 1e-5);
    EXPECT_NEAR(VibrationCurveSample(5, 0), 0.2f, 1e-5);
    EXPECT_NEAR(VibrationCurveSample(5, 15), 1.0f, 1e-5);
    EXPECT_NEAR(VibrationCurveSample(5, 50), 0.2f, 1e-5);
    EXPECT_FLOAT_EQ(VibrationCurveSample(6, 33), 0.5f);
    EXPECT_FLOAT_EQ(VibrationCurveSample(7, 0), 0.0f);
}

class RecordingSink : public HapticsSink {
public:
    int32_t Play(const char* name, bool, float, float) override
    {
        calls.push_back(std::string("play ") + name);
        return 5;
    }
    int32_t Stop(int32_t handle, float) override
    {
        calls.push_back("stop " + std::to_string(handle));
        return 0;
    }
    void SetLevels(int32_t handle, float, float) override { calls.push_back("levels " + std::to_string(handle)); }
    bool GetMotorLevels(float* large, float* small) override
    {
        *large = 2.0f;
        *small = 0.25f;
        return true;
    }
    std::vector<std::string> calls;
};

class RumbleToPadTest : public InputTestWindow {};

TEST_F(RumbleToPadTest, SinkPlaysTheEffectAndDrivesTheMotors)
{
    FakePadDriver driver;
    PadManager pads;
    ASSERT_TRUE(pads.OpenPads());
    pads.window = window;
    devices.pads[0].connected = true;
    PadInputState out;
    pads.Update(1000.0f, &out, false);
    ASSERT_NE(pads.ActivePad(), nullptr);

    RecordingSink sink;
    RumbleMixer mixer;
    mixer.padManager = &pads;
    mixer.sink = &sink;
    VibrationRequest request = Request(6, 1.0f, 50.0f);
    std::snprintf(request.effectName, sizeof(request.effectName), "hit");
    ASSERT_EQ(mixer.AddVibration(request), 0);
    EXPECT_EQ(mixer.Slot(0).hapticsHandle, 5);
    mixer.Update(100.0f);
    EXPECT_EQ(devices.pads[0].leftMotor, 65535);  // the sink's large level, clamped
    EXPECT_EQ(devices.pads[0].rightMotor, 16383);
    mixer.Update(100.0f);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"play hit", "levels 5", "levels 5", "stop 5"}));

    // The vibration setting off sends silence once.
    mixer.vibrationSetting = false;
    mixer.Update(10.0f);
    EXPECT_EQ(devices.pads[0].leftMotor, 0);
    const uint32_t calls = devices.pads[0].vibrationCalls;
    mixer.Update(10.0f);
    EXPECT_EQ(devices.pads[0].vibrationCalls, calls);
    pads.ClosePads();
}

}  // namespace
