#include "host/window/Cursor.h"
#include "host/window/MessageBox.h"
#include "host/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace host;

class CursorTest : public ::testing::Test {
protected:
    void TearDown() override { ShutdownWindowing(); }
};

TEST_F(CursorTest, ShapesFromImagesAndTheArrow)
{
    std::vector<uint8_t> pixels(32 * 32 * 4, 0xFF);
    const CursorHandle made = CreateCursorFromImage(pixels.data(), 32, 32, 1, 2);
    ASSERT_NE(made, kNoCursor);
    EXPECT_NE(made, GetArrowCursor());
    EXPECT_EQ(CursorCount(), 1u);
    EXPECT_EQ(CreateCursorFromImage(nullptr, 32, 32, 0, 0), kNoCursor);
    EXPECT_EQ(CreateCursorFromImage(pixels.data(), 0, 32, 0, 0), kNoCursor);

    EXPECT_EQ(SetCurrentCursor(made), GetArrowCursor());
    EXPECT_EQ(GetCurrentCursor(), made);
    SetCurrentCursor(kNoCursor);
    EXPECT_EQ(GetCurrentCursor(), kNoCursor);
    // An unknown handle shows the arrow.
    SetCurrentCursor(0x7777);
    EXPECT_EQ(GetCurrentCursor(), GetArrowCursor());
    SetCurrentCursor(made);
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_FALSE(DestroyCursor(made));
    EXPECT_EQ(GetCurrentCursor(), GetArrowCursor());
    EXPECT_EQ(CursorCount(), 0u);
}

TEST_F(CursorTest, ClipHoldsARectangleUntilReleased)
{
    ScreenRect rect;
    EXPECT_FALSE(GetCursorClip(&rect));
    const ScreenRect wanted{10, 20, 110, 220};
    ASSERT_TRUE(ClipCursorTo(&wanted));
    ASSERT_TRUE(GetCursorClip(&rect));
    EXPECT_EQ(rect, wanted);
    const ScreenRect empty{10, 20, 10, 220};
    EXPECT_FALSE(ClipCursorTo(&empty));
    EXPECT_TRUE(ClipCursorTo(nullptr));
    EXPECT_FALSE(GetCursorClip(&rect));
}

TEST_F(CursorTest, ClientAndScreenCoordinatesRoundTrip)
{
    WindowCreateInfo info;
    info.visible = false;
    info.width = 320;
    info.height = 200;
    const WindowHandle window = CreateHostWindow(info);
    ASSERT_NE(window, kNoWindow);
    ScreenRect client;
    ASSERT_TRUE(GetClientRectangle(window, &client));
    EXPECT_EQ(client, (ScreenRect{0, 0, 320, 200}));
    int32_t x = 5;
    int32_t y = 7;
    ASSERT_TRUE(ClientToScreen(window, &x, &y));
    ASSERT_TRUE(ScreenToClient(window, &x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(ClientToScreen(kNoWindow, &x, &y));
    SetCursorScreenPosition(40, 50);
    GetCursorScreenPosition(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
}

std::vector<std::string> g_boxes;
uint32_t g_boxFlags = 0;

bool RecordBox(const MessageBoxRequest& request)
{
    g_boxes.push_back(std::string(request.title) + "|" + request.text);
    g_boxFlags = request.flags;
    return true;
}

TEST_F(CursorTest, MessageBoxHookReceivesTheBox)
{
    SetMessageBoxHook(RecordBox);
    EXPECT_TRUE(ShowMessageBox(kNoWindow, "Title", "Text", kMessageBoxRightToLeft));
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Title|Text");
    EXPECT_EQ(g_boxFlags, kMessageBoxRightToLeft);
}

}  // namespace
