#include "host/window/EventTranslation.h"

#include <array>

namespace host {
namespace {

struct ScancodeEntry {
    SDL_Scancode scancode;
    uint32_t virtualKey;
    uint32_t scanCode;
    bool extended;
};

constexpr ScancodeEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, kKeyEscape, 0x01, false},
    {SDL_SCANCODE_MINUS, kKeyMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kKeyPlus, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, kKeyBack, 0x0E, false},
    {SDL_SCANCODE_TAB, kKeyTab, 0x0F, false},
    {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket, 0x1B, false},
    {SDL_SCANCODE_RETURN, kKeyReturn, 0x1C, false},
    {SDL_SCANCODE_LCTRL, kKeyControl, 0x1D, false},
    {SDL_SCANCODE_SEMICOLON, kKeySemicolon, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kKeyQuote, 0x28, false},
    {SDL_SCANCODE_GRAVE, kKeyGrave, 0x29, false},
    {SDL_SCANCODE_LSHIFT, kKeyShift, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash, 0x2B, false},
    {SDL_SCANCODE_COMMA, kKeyComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, kKeyPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, kKeySlash, 0x35, false},
    {SDL_SCANCODE_RSHIFT, kKeyShift, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, kKeyMultiply, 0x37, false},
    {SDL_SCANCODE_LALT, kKeyAlt, 0x38, false},
    {SDL_SCANCODE_SPACE, kKeySpace, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock, 0x3A, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock, 0x46, false},
    {SDL_SCANCODE_KP_7, kKeyNumpad0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, kKeyNumpad0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, kKeyNumpad0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, kKeySubtract, 0x4A, false},
    {SDL_SCANCODE_KP_4, kKeyNumpad0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, kKeyNumpad0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, kKeyNumpad0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, kKeyAdd, 0x4E, false},
    {SDL_SCANCODE_KP_1, kKeyNumpad0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, kKeyNumpad0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, kKeyNumpad0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_0, kKeyNumpad0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, kKeyDecimal, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kKeyOem102, 0x56, false},
    {SDL_SCANCODE_F11, kKeyF1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, kKeyF1 + 11, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, kKeyReturn, 0x1C, true},
    {SDL_SCANCODE_RCTRL, kKeyControl, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, kKeyDivide, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen, 0x37, true},
    {SDL_SCANCODE_RALT, kKeyAlt, 0x38, true},
    {SDL_SCANCODE_PAUSE, kKeyPause, 0x45, false},
    {SDL_SCANCODE_HOME, kKeyHome, 0x47, true},
    {SDL_SCANCODE_UP, kKeyUp, 0x48, true},
    {SDL_SCANCODE_PAGEUP, kKeyPageUp, 0x49, true},
    {SDL_SCANCODE_LEFT, kKeyLeft, 0x4B, true},
    {SDL_SCANCODE_RIGHT, kKeyRight, 0x4D, true},
    {SDL_SCANCODE_END, kKeyEnd, 0x4F, true},
    {SDL_SCANCODE_DOWN, kKeyDown, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, kKeyPageDown, 0x51, true},
    {SDL_SCANCODE_INSERT, kKeyInsert, 0x52, true},
    {SDL_SCANCODE_DELETE, kKeyDelete, 0x53, true},
    {SDL_SCANCODE_LGUI, kKeyLeftSystem, 0x5B, true},
    {SDL_SCANCODE_RGUI, kKeyRightSystem, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, kKeyApplications, 0x5D, true},
};

// Scan codes of the letter keys in alphabetical order.
constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

uint64_t ModifierKeyState(uint16_t modifiers)
{
    uint64_t state = 0;
    if ((modifiers & KMOD_SHIFT) != 0)
        state |= kMouseShift;
    if ((modifiers & KMOD_CTRL) != 0)
        state |= kMouseControl;
    return state;
}

// Appends the UTF-16 code units of a UTF-8 text as character messages.
int CharacterMessages(const char* text, WindowHandle window, uint32_t time, Message* out, int capacity)
{
    int count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && count < capacity) {
        uint32_t codePoint;
        int length;
        if (*p < 0x80) {
            codePoint = *p;
            length = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            codePoint = *p & 0x1F;
            length = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            codePoint = *p & 0x0F;
            length = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            codePoint = *p & 0x07;
            length = 4;
        } else {
            ++p;  // a stray continuation byte
            continue;
        }
        int i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i)
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        p += i;
        if (i != length)
            continue;  // cut sequence
        if (codePoint >= 0x10000 && count + 1 < capacity) {
            codePoint -= 0x10000;
            out[count++] = Message{window, kMsgChar, 0xD800u + (codePoint >> 10), 1, time};
            out[count++] = Message{window, kMsgChar, 0xDC00u + (codePoint & 0x3FF), 1, time};
        } else if (codePoint < 0x10000) {
            out[count++] = Message{window, kMsgChar, codePoint, 1, time};
        }
    }
    return count;
}

}  // namespace

KeyCodes KeyCodesFromScancode(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const int index = scancode - SDL_SCANCODE_A;
        return {kKeyA + static_cast<uint32_t>(index), kLetterScanCodes[index], false};
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        const int index = scancode - SDL_SCANCODE_1;  // 1..9 then 0
        const uint32_t key = index == 9 ? kKey0 : kKey0 + 1 + static_cast<uint32_t>(index);
        return {key, 0x02u + static_cast<uint32_t>(index), false};
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        const int index = scancode - SDL_SCANCODE_F1;
        return {kKeyF1 + static_cast<uint32_t>(index), 0x3Bu + static_cast<uint32_t>(index), false};
    }
    // The other keys through a table indexed by scan code, built once.
    static const auto table = [] {
        std::array<KeyCodes, SDL_NUM_SCANCODES> codes{};
        for (const ScancodeEntry& entry : kKeys) {
            // The first entry of a scan code counts.
            if (entry.scancode >= 0 && entry.scancode < SDL_NUM_SCANCODES && codes[entry.scancode].virtualKey == 0)
                codes[entry.scancode] = KeyCodes{entry.virtualKey, entry.scanCode, entry.extended};
        }
        return codes;
    }();
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return {0, 0, false};
    return table[scancode];
}

uint64_t EventTranslator::MouseKeyState() const
{
    uint64_t state = ModifierKeyState(m_modifiers);
    if ((m_buttons & SDL_BUTTON_LMASK) != 0)
        state |= kMouseLeft;
    if ((m_buttons & SDL_BUTTON_RMASK) != 0)
        state |= kMouseRight;
    if ((m_buttons & SDL_BUTTON_MMASK) != 0)
        state |= kMouseMiddle;
    if ((m_buttons & SDL_BUTTON_X1MASK) != 0)
        state |= kMouseExtra1;
    if ((m_buttons & SDL_BUTTON_X2MASK) != 0)
        state |= kMouseExtra2;
    return state;
}

int EventTranslator::Translate(const SDL_Event& event, WindowHandle window, uint32_t time, Message* out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool released = event.type == SDL_KEYUP;
        m_modifiers = event.key.keysym.mod;
        if (event.key.repeat != 0)
            return 0;
        const KeyCodes codes = KeyCodesFromScancode(event.key.keysym.scancode);
        if (codes.virtualKey == 0)
            return 0;
        const bool altDown = (m_modifiers & KMOD_ALT) != 0 || (codes.virtualKey == kKeyAlt && !released);
        const bool controlDown = (m_modifiers & KMOD_CTRL) != 0;
        // Alt combinations (without Ctrl), Alt itself and F10 are system keys.
        const bool system = (altDown && !controlDown) || codes.virtualKey == kKeyF1 + 9 ||
                            (codes.virtualKey == kKeyAlt && released);
        uint32_t number;
        if (system)
            number = released ? kMsgSysKeyUp : kMsgSysKeyDown;
        else
            number = released ? kMsgKeyUp : kMsgKeyDown;
        out[0] = Message{window, number, codes.virtualKey,
                         KeyLParam(codes.scanCode, codes.extended, altDown && system, released, released), time};
        return 1;
    }
    case SDL_TEXTINPUT:
        return CharacterMessages(event.text.text, window, time, out, kMaxMessages);
    case SDL_MOUSEMOTION:
        m_buttons = event.motion.state;
        m_mouseX = event.motion.x;
        m_mouseY = event.motion.y;
        out[0] = Message{window, kMsgMouseMove, MouseKeyState(), PackLowHigh(event.motion.x, event.motion.y), time};
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const uint32_t mask = SDL_BUTTON(event.button.button);
        if (down)
            m_buttons |= mask;
        else
            m_buttons &= ~mask;
        // The second press of a double click (SDL counts clicks) is a double-click message,
        // as on the desktop platform; a third press is a plain press again.
        const bool doubleClick = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
        uint32_t number;
        uint64_t extra = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            number = doubleClick ? kMsgLeftButtonDoubleClick : down ? kMsgLeftButtonDown : kMsgLeftButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            number = doubleClick ? kMsgRightButtonDoubleClick : down ? kMsgRightButtonDown : kMsgRightButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            number = doubleClick ? kMsgMiddleButtonDoubleClick : down ? kMsgMiddleButtonDown : kMsgMiddleButtonUp;
            break;
        case SDL_BUTTON_X1:
            number = doubleClick ? kMsgExtraButtonDoubleClick : down ? kMsgExtraButtonDown : kMsgExtraButtonUp;
            extra = 1ull << 16;
            break;
        case SDL_BUTTON_X2:
            number = doubleClick ? kMsgExtraButtonDoubleClick : down ? kMsgExtraButtonDown : kMsgExtraButtonUp;
            extra = 2ull << 16;
            break;
        default: return 0;
        }
        out[0] = Message{window, number, MouseKeyState() | extra, PackLowHigh(event.button.x, event.button.y), time};
        return 1;
    }
    case SDL_MOUSEWHEEL: {
        int count = 0;
        const int x = m_mouseX;
        const int y = m_mouseY;
        const int32_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        if (event.wheel.y != 0) {
            const uint64_t delta = static_cast<uint16_t>(static_cast<int16_t>(sign * event.wheel.y * kWheelDelta));
            out[count++] = Message{window, kMsgMouseWheel, MouseKeyState() | (delta << 16), PackLowHigh(x, y), time};
        }
        if (event.wheel.x != 0) {
            const uint64_t delta = static_cast<uint16_t>(static_cast<int16_t>(sign * event.wheel.x * kWheelDelta));
            out[count++] = Message{window, kMsgMouseHorizontalWheel, MouseKeyState() | (delta << 16), PackLowHigh(x, y), time};
        }
        return count;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out[0] = Message{window, kMsgClose, 0, 0, time};
            return 1;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out[0] = Message{window, kMsgActivate, kActivateActive, 0, time};
            out[1] = Message{window, kMsgSetFocus, 0, 0, time};
            return 2;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_buttons = 0;
            out[0] = Message{window, kMsgActivate, kActivateInactive, 0, time};
            out[1] = Message{window, kMsgKillFocus, 0, 0, time};
            return 2;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out[0] = Message{window, kMsgSize, kSizeRestored, PackLowHigh(event.window.data1, event.window.data2), time};
            return 1;
        case SDL_WINDOWEVENT_MINIMIZED:
            out[0] = Message{window, kMsgSize, kSizeMinimized, 0, time};
            return 1;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out[0] = Message{window, kMsgSize, kSizeMaximized, 0, time};
            return 1;
        case SDL_WINDOWEVENT_MOVED:
            out[0] = Message{window, kMsgMove, 0, PackLowHigh(event.window.data1, event.window.data2), time};
            return 1;
        case SDL_WINDOWEVENT_SHOWN:
            out[0] = Message{window, kMsgShowWindow, 1, 0, time};
            return 1;
        case SDL_WINDOWEVENT_HIDDEN:
            out[0] = Message{window, kMsgShowWindow, 0, 0, time};
            return 1;
        case SDL_WINDOWEVENT_EXPOSED:
            out[0] = Message{window, kMsgPaint, 0, 0, time};
            return 1;
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace host
