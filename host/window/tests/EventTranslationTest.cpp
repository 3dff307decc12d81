#include "host/window/EventTranslation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace host;

SDL_Event KeyEvent(uint32_t type, SDL_Scancode scancode, uint16_t modifiers, uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    event.key.repeat = repeat;
    return event;
}

SDL_Event WindowEvent(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

TEST(EventTranslationTest, KeyPositionsGiveVirtualKeysAndScanCodes)
{
    struct Case {
        SDL_Scancode scancode;
        uint32_t virtualKey;
        uint32_t scanCode;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_A, 0x41, 0x1E, false},   {SDL_SCANCODE_Z, 0x5A, 0x2C, false},
        {SDL_SCANCODE_1, 0x31, 0x02, false},   {SDL_SCANCODE_0, 0x30, 0x0B, false},
        {SDL_SCANCODE_F1, 0x70, 0x3B, false},  {SDL_SCANCODE_F12, 0x7B, 0x58, false},
        {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, false}, {SDL_SCANCODE_SPACE, 0x20, 0x39, false},
        {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false}, {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},
        {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},  {SDL_SCANCODE_RALT, 0x12, 0x38, true},
        {SDL_SCANCODE_UP, 0x26, 0x48, true},     {SDL_SCANCODE_KP_8, 0x68, 0x48, false},
        {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true}, {SDL_SCANCODE_DELETE, 0x2E, 0x53, true},
        {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},
    };
    for (const Case& c : cases) {
        const KeyCodes codes = KeyCodesFromScancode(c.scancode);
        EXPECT_EQ(codes.virtualKey, c.virtualKey) << c.scancode;
        EXPECT_EQ(codes.scanCode, c.scanCode) << c.scancode;
        EXPECT_EQ(codes.extended, c.extended) << c.scancode;
    }
    EXPECT_EQ(KeyCodesFromScancode(SDL_SCANCODE_UNKNOWN).virtualKey, 0u);
}

TEST(EventTranslationTest, KeyDownUpAndSystemKeys)
{
    EventTranslator translator;
    Message out[EventTranslator::kMaxMessages];

    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0), 7, 0, out), 1);
    EXPECT_EQ(out[0].window, 7u);
    EXPECT_EQ(out[0].message, kMsgKeyDown);
    EXPECT_EQ(out[0].wParam, 0x41u);
    EXPECT_EQ(out[0].lParam, 0x001E0001);

    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_A, 0), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgKeyUp);
    EXPECT_EQ(static_cast<uint32_t>(out[0].lParam), 0xC01E0001u);

    // SDL's own repeat is dropped.
    EXPECT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1), 7, 0, out), 0);

    // Alt and Alt combinations are system keys with the context bit.
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgSysKeyDown);
    EXPECT_EQ(out[0].wParam, kKeyAlt);
    EXPECT_EQ(static_cast<uint32_t>(out[0].lParam), 0x20380001u);
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgSysKeyDown);
    EXPECT_EQ(out[0].wParam, kKeyF1 + 3);
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT, 0), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgSysKeyUp);
    // F10 alone is a system key too; Ctrl+Alt combinations are not.
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F10, 0), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgSysKeyDown);
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_B, KMOD_LALT | KMOD_LCTRL), 7, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgKeyDown);
    // Extended keys carry bit 24.
    ASSERT_EQ(translator.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 0), 7, 0, out), 1);
    EXPECT_EQ(static_cast<uint32_t>(out[0].lParam), 0x014B0001u);
}

TEST(EventTranslationTest, TextBecomesUtf16Characters)
{
    EventTranslator translator;
    Message out[EventTranslator::kMaxMessages];
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "a\xC3\xA9\xF0\x9F\x98\x80");  // a, e-acute, an emoji
    ASSERT_EQ(translator.Translate(event, 3, 0, out), 4);
    EXPECT_EQ(out[0].message, kMsgChar);
    EXPECT_EQ(out[0].wParam, 0x61u);
    EXPECT_EQ(out[1].wParam, 0xE9u);
    EXPECT_EQ(out[2].wParam, 0xD83Du);
    EXPECT_EQ(out[3].wParam, 0xDE00u);
}

TEST(EventTranslationTest, MouseButtonsMotionAndWheel)
{
    EventTranslator translator;
    Message out[EventTranslator::kMaxMessages];
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 100;
    event.button.y = 50;
    ASSERT_EQ(translator.Translate(event, 3, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgLeftButtonDown);
    EXPECT_EQ(out[0].wParam, kMouseLeft);
    EXPECT_EQ(out[0].lParam, PackLowHigh(100, 50));

    event.button.button = SDL_BUTTON_X2;
    ASSERT_EQ(translator.Translate(event, 3, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgExtraButtonDown);
    EXPECT_EQ(HighWord(out[0].wParam), 2);
    EXPECT_EQ(out[0].wParam & 0xFFFF, kMouseLeft | kMouseExtra2);

    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(translator.Translate(event, 3, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgLeftButtonUp);
    EXPECT_EQ(out[0].wParam, kMouseExtra2);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = -5;
    motion.motion.y = 20;
    motion.motion.state = SDL_BUTTON_RMASK;
    ASSERT_EQ(translator.Translate(motion, 3, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgMouseMove);
    EXPECT_EQ(out[0].wParam, kMouseRight);
    EXPECT_EQ(LowWord(static_cast<uint64_t>(out[0].lParam)), -5);
    EXPECT_EQ(HighWord(static_cast<uint64_t>(out[0].lParam)), 20);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    ASSERT_EQ(translator.Translate(wheel, 3, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgMouseWheel);
    EXPECT_EQ(HighWord(out[0].wParam), -120);
}

TEST(EventTranslationTest, WindowEvents)
{
    EventTranslator translator;
    Message out[EventTranslator::kMaxMessages];
    ASSERT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE), 9, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgClose);
    ASSERT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 9, 0, out), 2);
    EXPECT_EQ(out[0].message, kMsgActivate);
    EXPECT_EQ(out[0].wParam, kActivateActive);
    ASSERT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 9, 0, out), 2);
    EXPECT_EQ(out[0].wParam, kActivateInactive);
    ASSERT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720), 9, 0, out), 1);
    EXPECT_EQ(out[0].message, kMsgSize);
    EXPECT_EQ(out[0].lParam, PackLowHigh(1280, 720));
    ASSERT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), 9, 0, out), 1);
    EXPECT_EQ(out[0].wParam, kSizeMinimized);
    EXPECT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_ENTER), 9, 0, out), 0);
}

}  // namespace

namespace {

TEST(EventTranslationDoubleClickTest, EverySecondPressIsADoubleClick)
{
    using namespace host;
    struct Case {
        uint8_t button;
        uint8_t clicks;
        uint32_t expected;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 1, kMsgLeftButtonDown},
        {SDL_BUTTON_LEFT, 2, kMsgLeftButtonDoubleClick},
        {SDL_BUTTON_LEFT, 3, kMsgLeftButtonDown},
        {SDL_BUTTON_RIGHT, 2, kMsgRightButtonDoubleClick},
        {SDL_BUTTON_MIDDLE, 2, kMsgMiddleButtonDoubleClick},
        {SDL_BUTTON_X1, 2, kMsgExtraButtonDoubleClick},
    };
    for (const Case& c : cases) {
        EventTranslator translator;
        Message out[EventTranslator::kMaxMessages];
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = c.button;
        event.button.clicks = c.clicks;
        ASSERT_EQ(translator.Translate(event, 3, 0, out), 1);
        EXPECT_EQ(out[0].message, c.expected) << int(c.button) << " x" << int(c.clicks);
        // The release of a double click is a plain release.
        event.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(translator.Translate(event, 3, 0, out), 1);
        EXPECT_NE(out[0].message, c.expected);
    }
}

}  // namespace
