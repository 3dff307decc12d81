#include "platform/app/PlatformApplication.h"

#include "TestGame.h"
#include "gpu/GpuDevice.h"
#include "host/window/WindowSystem.h"
#include "platform/app/PlatformEntry.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

namespace {

class PlatformInputTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (app != nullptr)
            DestroyPlatformApplication(app);
        host::ShutdownWindowing();
    }
    TestGame game;
    PlatformApplication* app = nullptr;
};

TEST_F(PlatformInputTest, AnInputSystemThatCannotStartEndsTheStartUp)
{
    // One left over: the step refuses to make a second.
    ASSERT_TRUE(InputSystem::Create(host::CreateHostWindow(host::WindowCreateInfo{})));
    Result result = 0;
    app = CreatePlatformApplication(StartupOptions{}, &game, &result);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(result, kResultInputSystemFailed);
    InputSystem::Destroy();
}

TEST_F(PlatformInputTest, StartUpBuildsTheInputOfTheGameWindowAndShutdownEndsIt)
{
    app = CreatePlatformApplication(StartupOptions{}, &game, nullptr);
    ASSERT_NE(app, nullptr);
    InputSystem* input = InputSystem::Get();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->WindowInputCount(), 1u);
    EXPECT_FALSE(input->backgroundInput);
    DestroyPlatformApplication(app);
    app = nullptr;
    EXPECT_EQ(InputSystem::Get(), nullptr);
}

struct Seen {
    uint32_t keyState = 0;
    int calls = 0;
};

TEST_F(PlatformInputTest, TheTickFeedsTheCallbacksAndTheOverlayHidesInput)
{
    app = CreatePlatformApplication(StartupOptions{}, &game, nullptr);
    ASSERT_NE(app, nullptr);
    InputSystem* input = InputSystem::Get();
    const host::WindowHandle window = GpuDevice::Get()->GetWindowHandle();
    Seen seen;
    InputCallbackSlot& slot = input->CallbackSlot(InputSystem::kUiSlot);
    slot.user = &seen;
    slot.invoker = [](void* user, void*, RawInputSnapshot* snapshot) {
        static_cast<Seen*>(user)->keyState = snapshot->keyboard.keys['Q'];
        ++static_cast<Seen*>(user)->calls;
    };
    host::SendWindowMessage(window, host::kMsgKeyDown, 'Q', 0);
    app->Tick();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.keyState, kKeyHeld | kKeyPressed);

    app->SetOverlayActive(true);
    app->Tick();
    EXPECT_EQ(seen.keyState, 0u);  // slot 1 emptied the snapshot before slot 7 saw it
    app->SetOverlayActive(false);
    EXPECT_EQ(input->CallbackSlot(InputSystem::kOverlaySlot).user, nullptr);
    app->Tick();
    // The overlay released the held key; it reads released once, then nothing.
    EXPECT_EQ(seen.keyState, 0u);
    slot = InputCallbackSlot{};
}

}  // namespace
