#include "platform/input/PadManager.h"
#include "platform/input/tests/FakePadDriver.h"
#include "platform/input/tests/InputTestWindow.h"

namespace {

class PadManagerTest : public InputTestWindow {
protected:
    void SetUp() override
    {
        InputTestWindow::SetUp();
        ASSERT_TRUE(pads.OpenPads());
        pads.window = window;
    }
    void TearDown() override
    {
        pads.ClosePads();
        InputTestWindow::TearDown();
    }
    FakePadDriver driver;
    PadInputState Frame(float milliseconds = 10.0f)
    {
        PadInputState out;
        pads.Update(milliseconds, &out, false);
        return out;
    }
    // Past the first second's wait: the manager reads its active pad.
    void Settle()
    {
        Frame(1000.0f);
        Frame();
    }
    PadManager pads;
};

TEST_F(PadManagerTest, PadsAreNamedAndPlayStationPadsAnswerNotConnected)
{
    EXPECT_STREQ(pads.PadAt(0)->GetName(), "XInputController0");
    EXPECT_STREQ(pads.PadAt(3)->GetName(), "XInputController3");
    EXPECT_STREQ(pads.PadAt(4)->GetName(), "DualSenseController0");
    EXPECT_STREQ(pads.PadAt(7)->GetName(), "DualSenseController3");
    EXPECT_EQ(pads.PadAt(0)->GetDeviceKind(), kPadKindXInput);
    for (uint32_t i = 4; i < 8; ++i) {
        EXPECT_FALSE(pads.PadAt(i)->IsConnected());
        EXPECT_EQ(pads.PadAt(i)->GetDeviceKind(), kPadKindNone);
    }
}

TEST_F(PadManagerTest, WaitsASecondThenReadsTheLowestConnectedUser)
{
    devices.pads[1].connected = true;
    devices.pads[3].connected = true;
    Frame(500.0f);
    EXPECT_EQ(pads.State(), PadManager::kStateWaiting);
    EXPECT_EQ(pads.ActivePad(), nullptr);
    Frame(600.0f);
    EXPECT_EQ(pads.State(), PadManager::kStateReading);
    EXPECT_EQ(pads.ActivePad(), pads.PadAt(1));
    // A pad connecting later changes nothing while the active one stays.
    devices.pads[0].connected = true;
    pads.ChooseActivePad();
    EXPECT_EQ(pads.ActivePad(), pads.PadAt(1));
    // Unplugged: a failed read drops it and detection starts again.
    devices.pads[1].connected = false;
    devices.pads[1].state.buttons = 0;
    Frame();
    EXPECT_EQ(pads.State(), PadManager::kStateReading);
    EXPECT_EQ(pads.ActivePad(), pads.PadAt(1));
    pads.SetState(PadManager::kStateReset);
    Frame();
    Frame(1000.0f);
    EXPECT_EQ(pads.ActivePad(), pads.PadAt(0));
}

TEST_F(PadManagerTest, NoPadWaitsUntilTheCountChanges)
{
    Settle();
    EXPECT_EQ(pads.State(), PadManager::kStateNoPad);
    devices.pads[2].connected = true;
    Frame();
    EXPECT_EQ(pads.State(), PadManager::kStateReset);
    Frame();
    Frame(1000.0f);
    EXPECT_EQ(pads.ActivePad(), pads.PadAt(2));
}

TEST_F(PadManagerTest, TriggerSetsItsButtonOnlyAboveTheThreshold)
{
    devices.pads[0].connected = true;
    Settle();
    const struct {
        uint8_t raw;
        uint8_t value;
        bool button;
    } cases[] = {{31, 12, false}, {34, 13, true}, {255, 100, true}, {0, 0, false}};
    for (const auto& c : cases) {
        devices.pads[0].state.rightTrigger = c.raw;
        const PadInputState state = Frame();
        EXPECT_EQ(state.rightTrigger, c.value) << int(c.raw);
        EXPECT_EQ((state.held & kPadRightTrigger) != 0, c.button) << int(c.raw);
    }
}

TEST_F(PadManagerTest, SticksPassTheRadialDeadZone)
{
    devices.pads[0].connected = true;
    Settle();
    const struct {
        int16_t x;
        int16_t y;
        int8_t outX;
        int8_t outY;
    } cases[] = {{6553, 0, 0, 0}, {32767, 0, 100, 0}, {0, -32768, 0, -100}, {0, 32767, 0, 100}};
    for (const auto& c : cases) {
        devices.pads[0].state.thumbLX = c.x;
        devices.pads[0].state.thumbLY = c.y;
        const PadInputState state = Frame();
        EXPECT_EQ(state.leftX, c.outX) << c.x << "," << c.y;
        EXPECT_EQ(state.leftY, c.outY) << c.x << "," << c.y;
    }
    float x = 0.2f;
    float y = 0.0f;
    ApplyRadialDeadZone(&x, &y, 0.25f);
    EXPECT_EQ(x, 0.0f);
    x = 0.5f;
    ApplyRadialDeadZone(&x, &y, 1.0f);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(PadManagerTest, HeldButtonPressesOnceThenRepeats)
{
    devices.pads[0].connected = true;
    Settle();
    devices.pads[0].state.buttons = host::kGamepadA;
    PadInputState state = Frame(10.0f);
    EXPECT_EQ(state.pressed, kPadSouth);
    EXPECT_EQ(state.held, kPadSouth);
    int firstRepeat = 0;
    int secondRepeat = 0;
    for (int elapsed = 20; elapsed <= 400; elapsed += 10) {
        state = Frame(10.0f);
        EXPECT_EQ(state.pressed, 0u);
        if ((state.repeated & kPadSouth) != 0) {
            if (firstRepeat == 0)
                firstRepeat = elapsed;
            else if (secondRepeat == 0)
                secondRepeat = elapsed;
        }
    }
    EXPECT_EQ(firstRepeat, 270);
    EXPECT_EQ(secondRepeat, 330);
    devices.pads[0].state.buttons = 0;
    state = Frame();
    EXPECT_EQ(state.released, kPadSouth);
    EXPECT_EQ(Frame().released, 0u);
}

TEST_F(PadManagerTest, FocusLossReleasesEveryButtonAndRegainReadsAgain)
{
    devices.pads[0].connected = true;
    Settle();
    devices.pads[0].state.buttons = host::kGamepadB;
    Frame();
    s_active = host::kNoWindow;
    PadInputState state = Frame();
    EXPECT_TRUE(pads.inactive);
    EXPECT_EQ(state.held, 0u);
    EXPECT_EQ(state.released, kPadEast);
    EXPECT_EQ(Frame().released, 0u);
    // Background input keeps reading.
    pads.Update(10.0f, &state, true);
    EXPECT_EQ(state.held, kPadEast);
    s_active = window;
    state = Frame();
    EXPECT_FALSE(pads.inactive);
    EXPECT_EQ(state.held, kPadEast);
}

TEST_F(PadManagerTest, VibrationGoesToTheActivePadOnly)
{
    pads.SetVibration(1.0f, 1.0f);
    EXPECT_EQ(devices.pads[0].vibrationCalls, 0u);
    devices.pads[0].connected = true;
    Settle();
    pads.SetVibration(1.0f, 0.5f);
    EXPECT_EQ(devices.pads[0].leftMotor, 65535);
    EXPECT_EQ(devices.pads[0].rightMotor, 32767);
}

}  // namespace

namespace {

TEST(PlayStationPadTriggerTest, ParametersAreBroughtIntoRange)
{
    FakePadDriver driver;
    PlayStationPad pad;
    ASSERT_TRUE(pad.Open(1, 0));
    pad.SetTriggerWeapon(1, 20, 1, 1);
    ASSERT_EQ(pad.SentCount(), 1u);
    const TriggerEffectRequest& sent = pad.LastSent();
    EXPECT_EQ(sent.targets, kTriggerRight);
    EXPECT_EQ(sent.right.kind, kTriggerEffectWeapon);
    EXPECT_EQ(sent.right.parameters[0], 2);  // start
    EXPECT_EQ(sent.right.parameters[1], 3);  // end
    EXPECT_EQ(sent.right.parameters[2], 8);  // strength
    pad.SetTriggerWeapon(0, 3, 9, 9);
    EXPECT_EQ(pad.LastSent().left.parameters[0], 7);
    EXPECT_EQ(pad.LastSent().left.parameters[1], 8);
    pad.SetTriggerFeedback(2, 12, 15);
    EXPECT_EQ(pad.LastSent().targets, kTriggerLeft | kTriggerRight);
    EXPECT_EQ(pad.LastSent().left.parameters[0], 9);
    EXPECT_EQ(pad.LastSent().left.parameters[1], 8);
    // The stored request keeps each trigger's latest part.
    EXPECT_EQ(pad.StoredRequest().targets, kTriggerLeft | kTriggerRight);
    EXPECT_EQ(pad.StoredRequest().right.kind, kTriggerEffectFeedback);
}

TEST(PlayStationPadTriggerTest, VibrationWaitsWhileItsSwitchIsOff)
{
    FakePadDriver driver;
    PlayStationPad pad;
    ASSERT_TRUE(pad.Open(1, 0));
    pad.SetTriggerVibrationEnabled(false);
    pad.SetTriggerVibration(0, 4, 12, 30);
    EXPECT_EQ(pad.LastSent().left.kind, kTriggerEffectOff);
    EXPECT_EQ(pad.StoredRequest().left.kind, kTriggerEffectVibration);
    EXPECT_EQ(pad.StoredRequest().left.parameters[1], 8);
    pad.SetTriggerVibrationEnabled(true);
    EXPECT_EQ(pad.LastSent().left.kind, kTriggerEffectVibration);
    EXPECT_EQ(pad.LastSent().left.parameters[2], 30);
    // Off sends the remembered vibration's trigger quiet and keeps it for later.
    pad.SetTriggerVibrationEnabled(false);
    EXPECT_EQ(pad.LastSent().left.kind, kTriggerEffectOff);
    pad.SetTriggerVibrationEnabled(true);
    EXPECT_EQ(pad.LastSent().left.kind, kTriggerEffectVibration);
}

TEST(PlayStationPadTriggerTest, OutputSwitchHoldsRequestsBack)
{
    FakePadDriver driver;
    PlayStationPad pad;
    ASSERT_TRUE(pad.Open(1, 0));
    pad.SetOutputEnabled(false);
    const uint32_t sent = pad.SentCount();
    EXPECT_EQ(pad.LastSent().targets, kTriggerLeft | kTriggerRight);  // both triggers off
    pad.SetTriggerFeedback(0, 4, 2);
    EXPECT_EQ(pad.SentCount(), sent);
    EXPECT_EQ(pad.StoredRequest().left.kind, kTriggerEffectFeedback);
    pad.SetOutputEnabled(true);
    EXPECT_EQ(pad.SentCount(), sent + 1);
    EXPECT_EQ(pad.LastSent().left.kind, kTriggerEffectFeedback);
    pad.Close();
    pad.SetTriggerOff(0);
    EXPECT_EQ(pad.SentCount(), sent + 1);  // a closed pad sends nothing
}

}  // namespace

#include "platform/pad/tests/PadTestDevices.h"

namespace {

TEST(PlayStationPadDriverTest, ADualSenseReadsThroughTheDriver)
{
    FakePadDriver driver;
    driver.backend.Add(padtest::DualSense("/pad/a", 1));
    PlayStationPad pad;
    ASSERT_TRUE(pad.Open(1, 0));
    std::vector<uint8_t> report = padtest::DualSenseInput(0x01 | 0x20, 0x02);  // L1, options, touch click
    report[1] = 255;                                    // left stick right
    report[2] = 0;                                      // and up
    report[5] = 255;                                    // L2
    report[8] = 0x28;                                   // cross, d-pad released
    report[33] = 0x03;                                  // one finger down at (960, 540)
    report[34] = 0xC0, report[35] = 0xC3, report[36] = 0x21;
    ASSERT_TRUE(padtest::WaitFor([&] {
        if (driver.backend.PendingReads("/pad/a") == 0)
            driver.backend.QueueRead("/pad/a", report);
        return pad.IsConnected();
    }));
    PadInputState out;
    ASSERT_TRUE(pad.Read(&out));
    EXPECT_EQ(pad.GetDeviceKind(), kPadKindDualSense);
    EXPECT_EQ(out.held, kPadLeftShoulder | kPadStart | kPadBack | kPadSouth);
    EXPECT_EQ(out.leftX, 100);
    EXPECT_EQ(out.leftY, 100);
    EXPECT_EQ(out.leftTrigger, 100);
    EXPECT_EQ(out.touches[0].finger, 3);
    EXPECT_FLOAT_EQ(out.touches[0].x, 0.5f);
    EXPECT_FLOAT_EQ(out.touches[0].y, 0.5f);  // the driver's touch pad is 1080 high
    EXPECT_EQ(out.touches[1].finger, kNoTouch);
    // A DualSense never gets motor bytes from the rumble path.
    const size_t writes = driver.backend.Writes("/pad/a").size();
    pad.SetVibration(1.0f, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (size_t i = writes; i < driver.backend.Writes("/pad/a").size(); ++i) {
        EXPECT_EQ(driver.backend.Writes("/pad/a")[i][3], 0);
        EXPECT_EQ(driver.backend.Writes("/pad/a")[i][4], 0);
    }
    pad.Close();
}

}  // namespace
