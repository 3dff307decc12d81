#include <gtest/gtest.h>

#include "entity/actor/StickInput.h"
#include "game/world/WorldObject.h"
#include "gameplay/CameraManager.h"
#include "gameplay/PlayerController.h"
#include "platform/input/InputActionState.h"

namespace {

// An input state with chosen analog values and pointer motion.
class StickFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (g_playerController != nullptr) {
            DestroyWorldObject(g_playerController);
        }
        if (g_cameraManager != nullptr) {
            DestroyWorldObject(g_cameraManager);
        }
    }

    void SetValue(uint32_t action, uint8_t value) { input.actions[action].bindings[0].value = value; }
    // Pointer motion of one frame; with scale 1 the per-second delta is motion / seconds.
    void SetMouse(int32_t dx, int32_t dy)
    {
        input.pointerValid = 1;
        input.pointerScale = 1.0f;
        input.raw.mouse.dx = dx;
        input.raw.mouse.dy = dy;
    }

    InputActionState input;
};

TEST(StickDeadZoneTest, Values)
{
    EXPECT_EQ(ApplyStickDeadZone(0.05f), 0.0f);
    EXPECT_EQ(ApplyStickDeadZone(-0.09f), 0.0f);
    EXPECT_NEAR(ApplyStickDeadZone(0.1f), 0.0f, 1e-7f);
    EXPECT_EQ(ApplyStickDeadZone(1.0f), 1.0f);
    EXPECT_EQ(ApplyStickDeadZone(-1.0f), -1.0f);
    EXPECT_EQ(ApplyStickDeadZone(-0.55f), -0.5f);
}

TEST_F(StickFixture, MoveStickKeepsTheStoredValueWhenSteady)
{
    SetValue(6, 41);  // x = 41 - 0
    EXPECT_EQ(GetMoveStickX(input), 41);  // no player controller: as read
    g_playerController = CreateWorldObject<PlayerController>();
    g_playerController->storedMoveStickX = 40;
    EXPECT_EQ(GetMoveStickX(input), 40);
    SetValue(6, 42);
    EXPECT_EQ(GetMoveStickX(input), 42);
    g_playerController->storedMoveStickX = 99;
    SetValue(6, 100);
    EXPECT_EQ(GetMoveStickX(input), 100);  // full deflection as read
    SetValue(6, 0);
    SetValue(5, 100);
    g_playerController->storedMoveStickX = -99;
    EXPECT_EQ(GetMoveStickX(input), -100);
    EXPECT_EQ(GetMoveStickXUnit(input), -1.0f);

    SetValue(3, 50);  // y = 50 - 0
    g_playerController->storedMoveStickY = 51;
    EXPECT_EQ(GetMoveStickY(input), 51);
    SetValue(4, 10);
    EXPECT_EQ(GetMoveStickY(input), 40);
    EXPECT_NEAR(GetMoveStickYUnit(input), (0.4f - 0.1f) / 0.9f, 1e-6f);
}

TEST_F(StickFixture, LookInputPrefersTheStickOnTies)
{
    SetValue(11, 30);  // sx = 30
    SetValue(8, 40);   // sy = 40: length 50
    SetMouse(50, 0);   // mouse 50 per second at dt 1
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(ReadLookInput(&x, &y, 1.0f, input));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    SetMouse(51, 0);
    EXPECT_FALSE(ReadLookInput(&x, nullptr, 1.0f, input));
    EXPECT_EQ(x, 51);
    SetMouse(0, 60);  // upwards is positive: the screen's y is inverted
    EXPECT_FALSE(ReadLookInput(nullptr, &y, 1.0f, input));
    EXPECT_EQ(y, -60);
}

TEST_F(StickFixture, InversionBits)
{
    CameraInputRecord record;
    record.horizontal = 2.0f;
    record.vertical = -3.0f;
    float x = 0.0f;
    float y = 0.0f;
    ApplyLookInversion(&x, &y, record);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, 3.0f);

    g_cameraManager = CreateWorldObject<CameraManager>();
    g_cameraManager->padControls.flags = CameraControlSettings::kInvertHorizontal;
    g_cameraManager->mouseControls.flags = CameraControlSettings::kInvertVertical;
    ApplyLookInversion(&x, &y, record);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 3.0f);
    record.flags = CameraInputRecord::kFromMouse;
    ApplyLookInversion(&x, &y, record);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, -3.0f);
}

TEST_F(StickFixture, CameraRotationFromStickOrMouse)
{
    SetValue(10, 50);  // x1 = (50 - 0) x g
    SetValue(9, 20);   // y1 = (20 - 0) x g
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(ReadCameraRotationInput(&x, &y, 0.5f, 1.0f, 2.0f, input, false, false));
    EXPECT_FLOAT_EQ(x, 50.0f * 0.005f);
    EXPECT_FLOAT_EQ(y, 20.0f * 0.005f * 2.0f);
    // A fixed step ignores the frame time.
    EXPECT_TRUE(ReadCameraRotationInput(&x, &y, 0.5f, 1.0f, 1.0f, input, false, true));
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.2f);

    g_cameraManager = CreateWorldObject<CameraManager>();
    g_cameraManager->padControls.horizontalSensitivity = 3.0f;
    g_cameraManager->padControls.flags = CameraControlSettings::kInvertVertical;
    EXPECT_TRUE(ReadCameraRotationInput(&x, &y, 1.0f, 1.0f, 1.0f, input, true, true));
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, -0.2f);
    EXPECT_TRUE(ReadCameraRotationInput(&x, nullptr, 1.0f, 1.0f, 1.0f, input, false, true));
    EXPECT_FLOAT_EQ(x, 0.5f);

    // Pointer motion of 100 to the right per second: x2 = -100 x 0.01 = -1, larger than the stick.
    SetMouse(100, 0);
    EXPECT_FALSE(ReadCameraRotationInput(&x, &y, 1.0f, 1.0f, 1.0f, input, false, true));
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // With sensitivities the pad's 3 makes the stick (1.5, -0.2) win over the mouse's -1 ...
    EXPECT_TRUE(ReadCameraRotationInput(&x, &y, 1.0f, 1.0f, 1.0f, input, true, true));
    // ... until the mouse's own sensitivity doubles its motion, inverted by its set.
    g_cameraManager->mouseControls.horizontalSensitivity = 2.0f;
    g_cameraManager->mouseControls.flags = CameraControlSettings::kInvertHorizontal;
    EXPECT_FALSE(ReadCameraRotationInput(&x, &y, 1.0f, 1.0f, 1.0f, input, true, true));
    EXPECT_FLOAT_EQ(x, 2.0f);
}

}  // namespace
