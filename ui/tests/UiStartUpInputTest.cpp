#include "host/input/FakeInputBackend.h"
#include "host/window/WindowSystem.h"
#include "platform/input/ActiveGameWindow.h"
#include "platform/input/InputActionManager.h"
#include "platform/input/InputSystem.h"
#include "ui/UiStartUp.h"

#include <gtest/gtest.h>

namespace {

class UiStartUpInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::SetInputBackend(&devices);
        host::WindowCreateInfo info;
        info.visible = false;
        window = host::CreateHostWindow(info);
        s_window = window;
        SetActiveGameWindowQuery([] { return s_window; });
        ASSERT_TRUE(InputSystem::Create(window));
    }
    void TearDown() override
    {
        InputSystem::Destroy();
        SetActiveGameWindowQuery(nullptr);
        host::SetInputBackend(nullptr);
        host::ShutdownWindowing();
    }
    static inline host::WindowHandle s_window = host::kNoWindow;
    host::FakeInputBackend devices;
    host::WindowHandle window = host::kNoWindow;
};

TEST_F(UiStartUpInputTest, InitializeHooksTheInputActionsIntoSlotSeven)
{
    {
        UiStartUp ui;
        ui.Initialize();
        InputActionManager* manager = InputActionManager::Get();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->enabled);
        InputCallbackSlot& slot = InputSystem::Get()->CallbackSlot(InputSystem::kUiSlot);
        EXPECT_EQ(slot.user, &ui);
        // No action table is loaded: no action has a binding.
        EXPECT_EQ(manager->state.Action(1).bindings[1].source, 0u);
    }
    EXPECT_EQ(InputActionManager::Get(), nullptr);
    EXPECT_EQ(InputSystem::Get()->CallbackSlot(InputSystem::kUiSlot).user, nullptr);
}

TEST_F(UiStartUpInputTest, SlotSevenSeesWhatSlotThreeWrote)
{
    UiStartUp ui;
    ui.Initialize();
    InputActionManager* manager = InputActionManager::Get();
    manager->state.Action(50).bindings[1].source = 'J';
    InputSystem* input = InputSystem::Get();
    InputCallbackSlot& three = input->CallbackSlot(3);
    three.user = this;
    three.invoker = [](void*, void*, RawInputSnapshot* snapshot) {
        snapshot->keyboard.keys['J'] = kKeyHeld | kKeyPressed;
    };
    input->Update(0.016f);
    input->RunCallbacks();
    EXPECT_TRUE(manager->state.IsPressed(50));
    // The step's raw copy goes back into the published snapshot.
    EXPECT_EQ(input->Published().keyboard.keys['J'], kKeyHeld | kKeyPressed);
    three = InputCallbackSlot{};
}

TEST(UiClockTest, CarriesFractionsOfAMillisecond)
{
    UiClock clock;
    for (int i = 0; i < 3; ++i)
        clock.Advance(1.0f / 60.0f);
    EXPECT_EQ(clock.TotalMilliseconds(), 50u);
    EXPECT_EQ(clock.FrameMilliseconds(), 16u);
    clock.Advance(-1.0f);
    EXPECT_EQ(clock.TotalMilliseconds(), 50u);
}

}  // namespace
