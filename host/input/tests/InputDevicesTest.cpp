#include "host/input/FakeInputBackend.h"
#include "host/input/InputDevices.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

TEST(InputDevicesTest, TheInstalledBackendAnswersUntilRemoved)
{
    FakeInputBackend fake;
    fake.pads[2].connected = true;
    fake.pads[2].state.buttons = kGamepadA;
    SetInputBackend(&fake);
    GamepadState state;
    EXPECT_FALSE(GetInputBackend().GetGamepadState(0, &state));
    ASSERT_TRUE(GetInputBackend().GetGamepadState(2, &state));
    EXPECT_EQ(state.buttons, kGamepadA);
    EXPECT_FALSE(GetInputBackend().GetGamepadState(kMaxGamepadUsers, &state));
    EXPECT_TRUE(GetInputBackend().SetGamepadVibration(2, 65535, 10));
    EXPECT_EQ(fake.pads[2].leftMotor, 65535);
    EXPECT_FALSE(GetInputBackend().SetGamepadVibration(1, 1, 1));
    SetInputBackend(nullptr);
    EXPECT_NE(&GetInputBackend(), &fake);
}

TEST(InputDevicesTest, FakeMouseGivesMotionOnceAndFailsWhenLost)
{
    FakeInputBackend fake;
    int32_t dx = 0;
    int32_t dy = 0;
    EXPECT_FALSE(fake.ReadMouseMotion(&dx, &dy));
    ASSERT_TRUE(fake.OpenMouse());
    fake.MoveMouse(3, -4);
    fake.MoveMouse(1, 1);
    ASSERT_TRUE(fake.ReadMouseMotion(&dx, &dy));
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -3);
    ASSERT_TRUE(fake.ReadMouseMotion(&dx, &dy));
    EXPECT_EQ(dx, 0);
    fake.mouseLost = true;
    uint8_t buttons[kMouseDeviceButtons];
    EXPECT_FALSE(fake.ReadMouseButtons(buttons));
}

TEST(InputDevicesTest, MachineBackendWithoutPadsAnswersNotConnected)
{
    // CI machines have no game controllers: every user reads as not connected.
    GamepadState state;
    for (uint32_t user = 0; user < kMaxGamepadUsers; ++user)
        EXPECT_FALSE(GetInputBackend().GetGamepadState(user, &state)) << user;
    ShutdownInputDevices();
}

}  // namespace
