#include "host/window/Cursor.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputWindow.h"
#include "platform/input/tests/InputTestWindow.h"

#include <vector>

namespace {

class InputSystemTest : public InputTestWindow {
protected:
    void SetUp() override
    {
        InputTestWindow::SetUp();
        ASSERT_TRUE(InputSystem::Create(window));
        input = InputSystem::Get();
    }
    void TearDown() override
    {
        InputSystem::Destroy();
        EXPECT_EQ(InputSystem::Get(), nullptr);
        InputTestWindow::TearDown();
    }
    InputSystem* input = nullptr;
};

TEST_F(InputSystemTest, ASecondInstanceIsRefused)
{
    EXPECT_FALSE(InputSystem::Create(window));
    EXPECT_EQ(InputSystem::Get(), input);
}

TEST(InputSystemStartTest, NoWindowMeansNoInputSystem)
{
    EXPECT_FALSE(InputSystem::Create(host::kNoWindow));
    EXPECT_EQ(InputSystem::Get(), nullptr);
}

TEST_F(InputSystemTest, GettersFallBackToTheNewestWindowThenToTheDefaults)
{
    EXPECT_EQ(&input->GetKeyboard(), &input->FindActiveWindowInput()->keyboard);
    EXPECT_EQ(input->FindActiveWindowInput()->window, window);

    host::WindowCreateInfo info;
    info.visible = false;
    const host::WindowHandle second = host::CreateHostWindow(info);
    input->AddWindow(second);
    EXPECT_EQ(input->WindowInputCount(), 2u);
    input->AddWindow(second);
    EXPECT_EQ(input->WindowInputCount(), 2u);
    EXPECT_EQ(input->FindActiveWindowInput()->window, window);
    s_active = host::kNoWindow;
    EXPECT_EQ(input->FindActiveWindowInput()->window, second);
    EXPECT_EQ(input->FindActiveWindowInput()->cursor.shape, 1);
    input->RemoveWindow(second);
    input->RemoveWindow(window);
    EXPECT_EQ(input->FindActiveWindowInput(), nullptr);
    KeyboardInput& stand_in = input->GetKeyboard();
    EXPECT_EQ(&input->GetKeyboard(), &stand_in);
    EXPECT_EQ(stand_in.window, host::kNoWindow);
}

TEST_F(InputSystemTest, KeysAndMouseReachBothSnapshots)
{
    KeyDown('W');
    devices.MoveMouse(12, 5);
    input->Update(1.0f / 60.0f);
    EXPECT_EQ(input->Published().keyboard.keys['W'], kKeyHeld | kKeyPressed);
    EXPECT_EQ(input->Working().keyboard.keys['W'], kKeyHeld | kKeyPressed);
    EXPECT_EQ(input->Published().mouse.dx, 12);
    EXPECT_EQ(input->Published().window, window);
    input->Update(1.0f / 60.0f);
    EXPECT_EQ(input->Published().keyboard.keys['W'], kKeyHeld);
    EXPECT_EQ(input->Published().mouse.dx, 0);
}

TEST_F(InputSystemTest, FocusChangeReleasesAHeldKey)
{
    KeyDown('W');
    input->Update(0.016f);
    input->ReleaseAll();
    input->Update(0.016f);
    EXPECT_EQ(input->Published().keyboard.keys['W'], kKeyReleased);
}

struct SlotRecord {
    std::vector<int> order;
    uint32_t seenByLater = 0;
};

TEST_F(InputSystemTest, LaterSlotsSeeWhatEarlierSlotsWrote)
{
    SlotRecord record;
    InputCallbackSlot& three = input->CallbackSlot(3);
    three.user = &record;
    three.invoker = [](void* user, void*, RawInputSnapshot* snapshot) {
        static_cast<SlotRecord*>(user)->order.push_back(3);
        snapshot->pad.held = 0xABC;
    };
    InputCallbackSlot& seven = input->CallbackSlot(7);
    seven.user = &record;
    seven.invoker = [](void* user, void*, RawInputSnapshot* snapshot) {
        static_cast<SlotRecord*>(user)->order.push_back(7);
        static_cast<SlotRecord*>(user)->seenByLater = snapshot->pad.held;
    };
    input->Update(0.016f);
    input->RunCallbacks();
    EXPECT_EQ(record.order, (std::vector<int>{3, 7}));
    EXPECT_EQ(record.seenByLater, 0xABCu);
    // The next update starts again from the devices.
    input->Update(0.016f);
    EXPECT_EQ(input->Published().pad.held, 0u);
}

TEST_F(InputSystemTest, CursorHoldPutsThePointerBackOnlyInsideTheWindow)
{
    input->cursorHoldMode = 1;
    int32_t outsideX = 1000;  // outside the 640 x 360 client area
    int32_t outsideY = 1000;
    ASSERT_TRUE(host::ClientToScreen(window, &outsideX, &outsideY));
    host::SetCursorScreenPosition(outsideX, outsideY);
    input->Update(0.016f);
    int32_t x = 0;
    int32_t y = 0;
    host::GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, outsideX);
    EXPECT_EQ(y, outsideY);
}

TEST_F(InputSystemTest, DeviceChangeRestartsDetectionOnlyOnceSettled)
{
    PadManager& pads = input->GetPadManager();
    EXPECT_EQ(pads.State(), PadManager::kStateNoPad);  // the start-up's choice: none connected
    Send(host::kMsgDeviceChange, host::kDeviceNodesChanged);
    EXPECT_EQ(pads.State(), PadManager::kStateReset);
    input->Update(0.016f);
    input->Update(0.016f);
    EXPECT_EQ(pads.State(), PadManager::kStateWaiting);
    Send(host::kMsgDeviceChange, host::kDeviceNodesChanged);
    EXPECT_EQ(pads.State(), PadManager::kStateWaiting);
}

}  // namespace
