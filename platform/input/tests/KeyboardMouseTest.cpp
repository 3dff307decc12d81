#include "host/window/Cursor.h"
#include "platform/input/InputWindow.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/tests/InputTestWindow.h"

#include <vector>

namespace {

class KeyboardMouseTest : public InputTestWindow {
protected:
    void SetUp() override
    {
        InputTestWindow::SetUp();
        input = InputWindow::Create(window, &devices);
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override
    {
        InputWindow::Destroy(input);
        InputTestWindow::TearDown();
    }
    KeyboardInputState Frame(float milliseconds = 10.0f)
    {
        KeyboardInputState out;
        input->keyboard.Update(milliseconds, &out);
        return out;
    }
    MouseInputState MouseFrame(float milliseconds = 10.0f)
    {
        MouseInputState out;
        input->mouse.Update(milliseconds, &out);
        return out;
    }
    InputWindow* input = nullptr;
};

TEST(KeyCodesTest, VirtualKeysMapThroughTheTable)
{
    const struct {
        uint32_t virtualKey;
        uint32_t code;
    } cases[] = {{8, 8}, {13, 13}, {16, 16}, {22, 0}, {25, 25}, {26, 0}, {48, 48}, {65, 65}, {94, 0},
                 {107, 107}, {108, 0}, {123, 123}, {124, 0}, {144, 128}, {145, 129}, {160, 144},
                 {165, 149}, {186, 135}, {187, 130}, {192, 136}, {219, 137}, {223, 141}, {226, 142},
                 {227, 0}, {240, 0}, {255, 0}, {1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeFromVirtualKey(c.virtualKey), c.code) << c.virtualKey;
}

TEST_F(KeyboardMouseTest, HeldKeyPressesOnceThenRepeatsAfterTheDelay)
{
    KeyDown(host::kKeyA);
    KeyboardInputState first = Frame(20.0f);
    EXPECT_EQ(first.keys[65], kKeyHeld | kKeyPressed);
    ASSERT_EQ(first.EventCount(), 1u);
    EXPECT_EQ(first.EventAt(0).kind, kKeyEventDown);
    EXPECT_EQ(first.activity, 1u);

    // The machine's own repeated key-downs change nothing.
    KeyDown(host::kKeyA, true);
    std::vector<int> repeats;
    for (int frame = 1; frame <= 20; ++frame) {
        const KeyboardInputState state = Frame(20.0f);
        EXPECT_EQ(state.keys[65] & (kKeyHeld | kKeyPressed), kKeyHeld);
        if ((state.keys[65] & kKeyRepeated) != 0) {
            repeats.push_back(frame * 20 + 20);
            EXPECT_EQ(state.EventAt(state.EventCount() - 1).kind, kKeyEventRepeat);
        }
    }
    // The timer (260 ms) runs down with every frame from the first: the first pulse in the
    // frame that takes it below zero (280 ms), then every 60 ms (50 ms rounded up to frames).
    ASSERT_GE(repeats.size(), 3u);
    EXPECT_EQ(repeats[0], 280);
    EXPECT_EQ(repeats[1] - repeats[0], 60);
    KeyUp(host::kKeyA);
    const KeyboardInputState up = Frame();
    EXPECT_EQ(up.keys[65], kKeyReleased);
    EXPECT_EQ(Frame().activity, 0u);
}

TEST_F(KeyboardMouseTest, PrintScreenIsAPressThatIsNeverHeld)
{
    KeyUp(host::kKeyPrintScreen);
    const KeyboardInputState state = Frame();
    EXPECT_EQ(state.keys[44], kKeyPressed);
    ASSERT_EQ(state.EventCount(), 1u);
    EXPECT_EQ(state.EventAt(0).kind, kKeyEventDown);
    EXPECT_EQ(Frame().keys[44], 0u);
}

TEST_F(KeyboardMouseTest, ShiftReleasesAHeldNumericPadKey)
{
    KeyDown(host::kKeyNumpad0 + 5);
    Frame();
    KeyDown(host::kKeyShift);
    const KeyboardInputState state = Frame();
    EXPECT_EQ(state.keys[101], kKeyReleased);
    ASSERT_EQ(state.EventCount(), 2u);
    EXPECT_EQ(state.EventAt(1).kind, kKeyEventUp);
    EXPECT_EQ(state.EventAt(1).keyCode, 101);
}

TEST_F(KeyboardMouseTest, DownAndUpInOneFrameShowBothEdgesAndEvents)
{
    KeyDown(host::kKeySpace);
    KeyUp(host::kKeySpace);
    Send(host::kMsgChar, 'x');
    const KeyboardInputState state = Frame();
    EXPECT_EQ(state.keys[32], kKeyPressed | kKeyReleased);
    ASSERT_EQ(state.EventCount(), 3u);
    EXPECT_EQ(state.EventAt(0).kind, kKeyEventDown);
    EXPECT_EQ(state.EventAt(1).kind, kKeyEventUp);
    EXPECT_EQ(state.EventAt(2).kind, kKeyEventCharacter);
    EXPECT_EQ(state.EventAt(2).character, 'x');
}

TEST_F(KeyboardMouseTest, AFullRingDropsFurtherEventsButKeepsKeyStates)
{
    for (uint32_t i = 0; i < 70; ++i)
        Send(host::kMsgChar, 'a');
    KeyDown('B');
    const KeyboardInputState state = Frame();
    EXPECT_EQ(state.EventCount(), kKeyEventRingSize - 1);
    EXPECT_EQ(state.keys[66], kKeyHeld | kKeyPressed);
}

TEST_F(KeyboardMouseTest, DeactivationAndSizeLoopsReleaseEveryKey)
{
    for (uint32_t message : {host::kMsgActivate, host::kMsgEnterSizeMove, host::kMsgEnterMenuLoop}) {
        KeyDown(host::kKeyA);
        Frame();
        Send(message, 0);
        EXPECT_EQ(Frame().keys[65], kKeyReleased) << message;
    }
}

TEST_F(KeyboardMouseTest, RepeatSettingsFromTheSystemIndices)
{
    input->keyboard.ApplyRepeatSettings(3, 31);
    EXPECT_FLOAT_EQ(input->keyboard.repeatDelay, 1000.0f);
    EXPECT_FLOAT_EQ(input->keyboard.repeatInterval, 1000.0f / 30.0f);
    input->keyboard.ApplyRepeatSettings(0, 0);
    EXPECT_FLOAT_EQ(input->keyboard.repeatDelay, 250.0f);
    EXPECT_FLOAT_EQ(input->keyboard.repeatInterval, 400.0f);
}

TEST_F(KeyboardMouseTest, ButtonsComeFromTheDeviceWithTheirEdges)
{
    devices.mouse.buttons[0] = 0x80;
    MouseInputState state = MouseFrame();
    EXPECT_EQ(state.held, kMouseButtonLeft);
    EXPECT_EQ(state.pressed, kMouseButtonLeft);
    devices.mouse.buttons[0] = 0;
    devices.mouse.buttons[1] = 0x80;  // right
    devices.mouse.buttons[2] = 0x80;  // middle
    state = MouseFrame();
    EXPECT_EQ(state.held, kMouseButtonRight | kMouseButtonMiddle);
    EXPECT_EQ(state.released, kMouseButtonLeft);
    // With swapped buttons the physical right button is the left one.
    input->mouse.swapButtons = true;
    devices.mouse.buttons[2] = 0;
    state = MouseFrame();
    EXPECT_EQ(state.held, kMouseButtonLeft);
    // A device that fails its state read releases every button.
    devices.mouseLost = true;
    state = MouseFrame();
    EXPECT_EQ(state.held, 0u);
    EXPECT_EQ(state.released, kMouseButtonLeft);
}

TEST_F(KeyboardMouseTest, WheelCarriesTheRemainderOfANotch)
{
    const struct {
        int16_t units;
        int32_t notches;
        int32_t carried;
    } cases[] = {{200, 1, 80}, {-200, -1, -80}, {119, 0, 119}, {240, 2, 0}};
    for (const auto& c : cases) {
        input->mouse.wheelAccumulator = 0;
        Send(host::kMsgMouseWheel, static_cast<uint64_t>(static_cast<uint16_t>(c.units)) << 16);
        EXPECT_EQ(MouseFrame().wheel, c.notches) << c.units;
        EXPECT_EQ(input->mouse.wheelAccumulator, c.carried) << c.units;
    }
}

TEST_F(KeyboardMouseTest, DoubleClickShowsForOneSnapshot)
{
    devices.mouseAvailable = false;
    input->mouse.Close();
    ASSERT_FALSE(input->mouse.Open(window, &devices));
    // Without a device the buttons come from the double-click messages only.
    Send(host::kMsgRightButtonDoubleClick);
    MouseInputState state = MouseFrame();
    EXPECT_EQ(state.doubleClicked, kMouseButtonRight);
    EXPECT_EQ(state.held, kMouseButtonRight);
    state = MouseFrame();
    EXPECT_EQ(state.doubleClicked, 0u);
}

TEST_F(KeyboardMouseTest, AButtonHeldCapturesTheMouse)
{
    Send(host::kMsgRightButtonDown);
    EXPECT_EQ(host::MouseCaptureWindow(), window);
    Send(host::kMsgRightButtonUp);
    EXPECT_EQ(host::MouseCaptureWindow(), host::kNoWindow);
}

TEST_F(KeyboardMouseTest, MotionAndPositionComeWithTheDevice)
{
    devices.MoveMouse(7, -3);
    int32_t screenX = 30;
    int32_t screenY = 40;
    ASSERT_TRUE(host::ClientToScreen(window, &screenX, &screenY));
    host::SetCursorScreenPosition(screenX, screenY);
    const MouseInputState state = MouseFrame();
    EXPECT_EQ(state.dx, 7);
    EXPECT_EQ(state.dy, -3);
    EXPECT_EQ(state.x, 30);
    EXPECT_EQ(state.y, 40);
    EXPECT_EQ(MouseFrame().dx, 0);
}

int g_ownProcedureCalls = 0;

TEST_F(KeyboardMouseTest, RightClickOnTheFrameGoesNoFurther)
{
    host::WindowCreateInfo info;
    info.visible = false;
    info.procedure = [](host::WindowHandle w, uint32_t m, uint64_t wp, int64_t lp) -> int64_t {
        if (m == host::kMsgNcRightButtonDown)
            ++g_ownProcedureCalls;
        return host::DefaultWindowProcedure(w, m, wp, lp);
    };
    const host::WindowHandle framed = host::CreateHostWindow(info);
    InputWindow* other = InputWindow::Create(framed, &devices);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(host::SendWindowMessage(framed, host::kMsgNcRightButtonDown, 0, 0), 0);
    EXPECT_EQ(g_ownProcedureCalls, 0);
    InputWindow::Destroy(other);
    host::SendWindowMessage(framed, host::kMsgNcRightButtonDown, 0, 0);
    EXPECT_EQ(g_ownProcedureCalls, 1);
}

TEST_F(KeyboardMouseTest, ShapesOutsideTheRangeShowTheArrow)
{
    const uint8_t pixels[4 * 4 * 4] = {};
    input->cursor.shapes[3] = host::CreateCursorFromImage(pixels, 4, 4, 0, 0);
    for (int32_t index : {17, -5, 0}) {
        input->cursor.SetShape(index, true);
        input->cursor.ApplyCursor();
        EXPECT_EQ(host::GetCurrentCursor(), host::GetArrowCursor()) << index;
    }
    input->cursor.SetShape(3, true);
    Send(host::kMsgSetCursor, 0, host::kHitClient);
    EXPECT_EQ(host::GetCurrentCursor(), input->cursor.shapes[3]);
    input->cursor.SetShape(3, false);
    input->cursor.ApplyCursor();
    EXPECT_EQ(host::GetCurrentCursor(), host::kNoCursor);
}

TEST_F(KeyboardMouseTest, ClipFollowsTheSwitchFocusAndSize)
{
    input->cursor.flags |= CursorState::kClip;
    input->cursor.UpdateClip();
    host::ScreenRect clip;
    ASSERT_TRUE(host::GetCursorClip(&clip));
    EXPECT_EQ(clip.right - clip.left, 640);
    Send(host::kMsgSize, 0, host::PackLowHigh(800, 600));
    EXPECT_NE(input->cursor.flags & CursorState::kSizeChanged, 0u);
    input->cursor.UpdateClip();
    EXPECT_FALSE(host::GetCursorClip(&clip));
    input->cursor.flags &= ~CursorState::kSizeChanged;
    s_active = host::kNoWindow;
    Send(host::kMsgActivate, 0);
    EXPECT_FALSE(host::GetCursorClip(&clip));
}

}  // namespace
