#include "host/window/VideoWindow.h"
#include "host/window/WindowSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace host;

std::vector<std::string> g_calls;

int64_t MainProcedure(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    g_calls.push_back("main:" + std::to_string(message));
    if (message == kMsgDestroy)
        PostQuit(0);
    if (message == 0x0400)
        return 42;
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

int64_t OuterSubclass(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t id,
                      uintptr_t data)
{
    g_calls.push_back("outer" + std::to_string(id) + ":" + std::to_string(data));
    if (message == 0x0401)
        return 7;  // swallowed here
    return CallNextProcedure(window, message, wParam, lParam) + 1;
}

int64_t InnerSubclass(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t id,
                      uintptr_t)
{
    g_calls.push_back("inner" + std::to_string(id));
    // Removing itself while running still passes the message on.
    if (message == 0x0402)
        DetachSubclassProcedure(window, InnerSubclass, id);
    return CallNextProcedure(window, message, wParam, lParam) + 10;
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override
    {
        RemoveQuitSignalHandlers();
        ShutdownWindowing();
    }
    static WindowHandle MakeWindow()
    {
        WindowCreateInfo info;
        info.title = "test";
        info.visible = false;
        info.procedure = MainProcedure;
        return CreateHostWindow(info);
    }
    // Pumps until a message arrives or the bound runs out.
    static bool NextMessage(Message* out)
    {
        for (int i = 0; i < 200; ++i) {
            if (PeekNextMessage(out, true))
                return true;
        }
        return false;
    }
};

TEST_F(WindowSystemTest, ChainRunsSubclassesTopDownToTheWindowProcedure)
{
    const WindowHandle window = MakeWindow();
    ASSERT_NE(window, kNoWindow);
    EXPECT_EQ(g_calls, std::vector<std::string>{"main:1"});
    ASSERT_TRUE(AttachSubclassProcedure(window, OuterSubclass, 1, 5));
    ASSERT_TRUE(AttachSubclassProcedure(window, InnerSubclass, 2, 0));
    g_calls.clear();

    // Inner was installed last, so it runs first.
    EXPECT_EQ(SendWindowMessage(window, 0x0400, 0, 0), 42 + 1 + 10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"inner2", "outer1:5", "main:1024"}));

    g_calls.clear();
    EXPECT_EQ(SendWindowMessage(window, 0x0401, 0, 0), 7 + 10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"inner2", "outer1:5"}));

    g_calls.clear();
    EXPECT_EQ(SendWindowMessage(window, 0x0402, 0, 0), 0 + 1 + 10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"inner2", "outer1:5", "main:1026"}));
    g_calls.clear();
    SendWindowMessage(window, 0x0403, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"outer1:5", "main:1027"}));
    EXPECT_FALSE(DetachSubclassProcedure(window, InnerSubclass, 2));
}

TEST_F(WindowSystemTest, PostedMessagesComeInOrderAndQuitComesLast)
{
    const WindowHandle window = MakeWindow();
    PostQuit(3);
    PostWindowMessage(window, 0x0400, 1, 2);
    PostWindowMessage(window, 0x0401, 3, 4);
    Message message;
    ASSERT_TRUE(PeekNextMessage(&message, false));
    EXPECT_EQ(message.message, 0x0400u);
    ASSERT_TRUE(PeekNextMessage(&message, true));
    EXPECT_EQ(message.message, 0x0400u);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.message, 0x0401u);
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.message, kMsgQuit);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekNextMessage(&message, true));
}

TEST_F(WindowSystemTest, CloseDestroysTheWindowAndItsProcedurePostsQuit)
{
    const WindowHandle window = MakeWindow();
    PostWindowMessage(window, kMsgClose, 0, 0);
    Message message;
    ASSERT_TRUE(NextMessage(&message));
    ASSERT_EQ(message.message, kMsgClose);
    DispatchWindowMessage(message);
    EXPECT_FALSE(IsHostWindow(window));
    EXPECT_EQ(g_calls.back(), "main:130");  // WM_NCDESTROY last
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.message, kMsgQuit);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowSystemTest, SignalClosesWindowsLikeAClose)
{
    // A closed terminal (SIGHUP) takes the same path as SIGTERM and SIGINT.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const WindowHandle window = MakeWindow();
        InstallQuitSignalHandlers();
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(IsQuitSignalPending());
        Message message;
        ASSERT_TRUE(NextMessage(&message));
        EXPECT_FALSE(IsQuitSignalPending());
        EXPECT_EQ(message.message, kMsgClose);
        EXPECT_EQ(message.window, window);
        DispatchWindowMessage(message);
        ASSERT_TRUE(NextMessage(&message));
        EXPECT_EQ(message.message, kMsgQuit);
        ShutdownWindowing();
        RemoveQuitSignalHandlers();
    }
}

TEST_F(WindowSystemTest, WindowLargerThanTheDesktopKeepsItsTitleBarOnScreen)
{
    WindowCreateInfo info;
    info.title = "large";
    info.visible = false;
    info.procedure = MainProcedure;
    info.width = 8000;
    info.height = 6000;
    const WindowHandle window = CreateHostWindow(info);
    ASSERT_NE(window, kNoWindow);
    SDL_Window* video = VideoWindowOf(window);
    if (video == nullptr)
        GTEST_SKIP() << "no video driver runs here";
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(video), &usable), 0);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(video, &x, &y);
    EXPECT_GE(x, usable.x);
    EXPECT_GE(y, usable.y);
    DestroyHostWindow(window);
}

TEST_F(WindowSystemTest, SignalWithoutWindowsPostsQuit)
{
    InstallQuitSignalHandlers();
    ASSERT_EQ(std::raise(SIGINT), 0);
    Message message;
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.message, kMsgQuit);
}

TEST_F(WindowSystemTest, TimersPostTimerMessagesAndCallTheirProcedure)
{
    const WindowHandle window = MakeWindow();
    static int fired = 0;
    fired = 0;
    ASSERT_EQ(SetWindowTimer(window, 1, 0, [](WindowHandle, uint32_t, uintptr_t, uint32_t) { ++fired; }), 1u);
    Message message;
    ASSERT_TRUE(NextMessage(&message));
    EXPECT_EQ(message.message, kMsgTimer);
    DispatchWindowMessage(message);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(KillWindowTimer(window, 1));
    EXPECT_FALSE(KillWindowTimer(window, 1));
}

TEST_F(WindowSystemTest, WindowsGetAVideoWindowHeadless)
{
    const WindowHandle window = MakeWindow();
    // The offscreen or dummy driver starts without a display.
    EXPECT_TRUE(HasVideoWindow(window));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetWindowClientSize(window, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_TRUE(DestroyHostWindow(window));
    EXPECT_EQ(WindowCount(), 0u);
}

}  // namespace

namespace {

int g_outerAfterDestroy = 0;

int64_t DestroyingInner(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                        uintptr_t)
{
    if (message == 0x0405)
        host::DestroyHostWindow(window);
    return host::CallNextProcedure(window, message, wParam, lParam);
}

int64_t CountingOuter(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                      uintptr_t)
{
    const int64_t result = host::CallNextProcedure(window, message, wParam, lParam);
    if (message == 0x0405)
        ++g_outerAfterDestroy;
    return result + 1;
}

TEST(WindowSystemDestroyTest, AWindowDestroyedInsideASendFinishesTheSend)
{
    host::WindowCreateInfo info;
    info.visible = false;
    const host::WindowHandle window = host::CreateHostWindow(info);
    ASSERT_TRUE(host::AttachSubclassProcedure(window, DestroyingInner, 0, 0));
    ASSERT_TRUE(host::AttachSubclassProcedure(window, CountingOuter, 0, 0));
    EXPECT_EQ(host::SendWindowMessage(window, 0x0405, 0, 0), 1);
    EXPECT_EQ(g_outerAfterDestroy, 1);
    EXPECT_FALSE(host::IsHostWindow(window));
    EXPECT_EQ(host::SendWindowMessage(window, 0x0405, 0, 0), 0);
    host::ShutdownWindowing();
}

}  // namespace
