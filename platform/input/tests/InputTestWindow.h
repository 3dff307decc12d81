#pragma once
// A hidden game window that counts as the active game window, and a fake device backend, for
// the input tests. Tears both down at the end of the test.
#include "host/input/FakeInputBackend.h"
#include "host/window/WindowSystem.h"
#include "platform/input/ActiveGameWindow.h"

#include <gtest/gtest.h>

class InputTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::SetInputBackend(&devices);
        host::WindowCreateInfo info;
        info.visible = false;
        info.width = 640;
        info.height = 360;
        window = host::CreateHostWindow(info);
        ASSERT_NE(window, host::kNoWindow);
        s_active = window;
        SetActiveGameWindowQuery([] { return s_active; });
    }
    void TearDown() override
    {
        SetActiveGameWindowQuery(nullptr);
        host::SetInputBackend(nullptr);
        host::ShutdownWindowing();
    }
    int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        return host::SendWindowMessage(window, message, wParam, lParam);
    }
    void KeyDown(uint32_t virtualKey, bool repeat = false)
    {
        Send(host::kMsgKeyDown, virtualKey, host::KeyLParam(0, false, false, repeat, false));
    }
    void KeyUp(uint32_t virtualKey) { Send(host::kMsgKeyUp, virtualKey, host::KeyLParam(0, false, false, true, true)); }

    static inline host::WindowHandle s_active = host::kNoWindow;
    host::FakeInputBackend devices;
    host::WindowHandle window = host::kNoWindow;
};
