#pragma once
// Window message records as the system's window procedures expect them: a message number,
// wParam and lParam, with the desktop platform's numbering and virtual-key codes. The pump
// (WindowSystem.h) turns the machine's window events into these records.
#include <cstdint>

namespace host {

// Windows are named by handles that are never reused; 0 is no window.
using WindowHandle = uintptr_t;
constexpr WindowHandle kNoWindow = 0;

struct Message {
    WindowHandle window = kNoWindow;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t time = 0;  // milliseconds since the pump started
};

// Message numbers.
constexpr uint32_t kMsgCreate = 0x0001;
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgMove = 0x0003;
constexpr uint32_t kMsgSize = 0x0005;
constexpr uint32_t kMsgActivate = 0x0006;
constexpr uint32_t kMsgSetFocus = 0x0007;
constexpr uint32_t kMsgKillFocus = 0x0008;
constexpr uint32_t kMsgPaint = 0x000F;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgShowWindow = 0x0018;
constexpr uint32_t kMsgSetCursor = 0x0020;
constexpr uint32_t kMsgSettingChange = 0x001A;
constexpr uint32_t kMsgGetMinMaxInfo = 0x0024;
constexpr uint32_t kMsgInputLanguageChange = 0x0051;
constexpr uint32_t kMsgNcDestroy = 0x0082;
constexpr uint32_t kMsgNcRightButtonDown = 0x00A4;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgChar = 0x0102;
constexpr uint32_t kMsgSysKeyDown = 0x0104;
constexpr uint32_t kMsgSysKeyUp = 0x0105;
constexpr uint32_t kMsgSysCommand = 0x0112;
constexpr uint32_t kMsgTimer = 0x0113;
constexpr uint32_t kMsgEnterMenuLoop = 0x0211;
constexpr uint32_t kMsgExitMenuLoop = 0x0212;
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgLeftButtonDown = 0x0201;
constexpr uint32_t kMsgLeftButtonUp = 0x0202;
constexpr uint32_t kMsgLeftButtonDoubleClick = 0x0203;
constexpr uint32_t kMsgRightButtonDown = 0x0204;
constexpr uint32_t kMsgRightButtonUp = 0x0205;
constexpr uint32_t kMsgRightButtonDoubleClick = 0x0206;
constexpr uint32_t kMsgMiddleButtonDown = 0x0207;
constexpr uint32_t kMsgMiddleButtonUp = 0x0208;
constexpr uint32_t kMsgMiddleButtonDoubleClick = 0x0209;
constexpr uint32_t kMsgMouseWheel = 0x020A;
constexpr uint32_t kMsgExtraButtonDown = 0x020B;
constexpr uint32_t kMsgExtraButtonUp = 0x020C;
constexpr uint32_t kMsgExtraButtonDoubleClick = 0x020D;
constexpr uint32_t kMsgMouseHorizontalWheel = 0x020E;
constexpr uint32_t kMsgDeviceChange = 0x0219;
constexpr uint32_t kMsgEnterSizeMove = 0x0231;
constexpr uint32_t kMsgExitSizeMove = 0x0232;

// wParam values.
constexpr uint64_t kActivateInactive = 0;
constexpr uint64_t kActivateActive = 1;
constexpr uint64_t kSizeRestored = 0;
constexpr uint64_t kSizeMinimized = 1;
constexpr uint64_t kSizeMaximized = 2;
// Mouse button and modifier state in the low word of mouse messages' wParam.
constexpr uint64_t kMouseLeft = 0x0001;
constexpr uint64_t kMouseRight = 0x0002;
constexpr uint64_t kMouseShift = 0x0004;
constexpr uint64_t kMouseControl = 0x0008;
constexpr uint64_t kMouseMiddle = 0x0010;
constexpr uint64_t kMouseExtra1 = 0x0020;
constexpr uint64_t kMouseExtra2 = 0x0040;
constexpr int32_t kWheelDelta = 120;
// Hit-test code of the client area (low word of WM_SETCURSOR's lParam).
constexpr int64_t kHitClient = 1;
// WM_DEVICECHANGE: the set of device nodes changed.
constexpr uint64_t kDeviceNodesChanged = 0x0007;
// WM_SYSCOMMAND commands.
constexpr uint64_t kSysCommandKeyMenu = 0xF100;
constexpr uint64_t kSysCommandScreenSave = 0xF140;

// Virtual-key codes.
constexpr uint32_t kKeyBack = 0x08;
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyReturn = 0x0D;
constexpr uint32_t kKeyShift = 0x10;
constexpr uint32_t kKeyControl = 0x11;
constexpr uint32_t kKeyAlt = 0x12;
constexpr uint32_t kKeyPause = 0x13;
constexpr uint32_t kKeyCapsLock = 0x14;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyPrintScreen = 0x2C;
constexpr uint32_t kKeyInsert = 0x2D;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKey0 = 0x30;  // '0' to '9' are 0x30 to 0x39
constexpr uint32_t kKeyA = 0x41;  // 'A' to 'Z' are 0x41 to 0x5A
constexpr uint32_t kKeyLeftSystem = 0x5B;
constexpr uint32_t kKeyRightSystem = 0x5C;
constexpr uint32_t kKeyApplications = 0x5D;
constexpr uint32_t kKeyNumpad0 = 0x60;  // to 0x69
constexpr uint32_t kKeyMultiply = 0x6A;
constexpr uint32_t kKeyAdd = 0x6B;
constexpr uint32_t kKeySubtract = 0x6D;
constexpr uint32_t kKeyDecimal = 0x6E;
constexpr uint32_t kKeyDivide = 0x6F;
constexpr uint32_t kKeyF1 = 0x70;  // to F24 at 0x87
constexpr uint32_t kKeyNumLock = 0x90;
constexpr uint32_t kKeyScrollLock = 0x91;
constexpr uint32_t kKeyLeftShift = 0xA0;
constexpr uint32_t kKeyRightShift = 0xA1;
constexpr uint32_t kKeyLeftControl = 0xA2;
constexpr uint32_t kKeyRightControl = 0xA3;
constexpr uint32_t kKeyLeftAlt = 0xA4;
constexpr uint32_t kKeyRightAlt = 0xA5;
constexpr uint32_t kKeySemicolon = 0xBA;
constexpr uint32_t kKeyPlus = 0xBB;
constexpr uint32_t kKeyComma = 0xBC;
constexpr uint32_t kKeyMinus = 0xBD;
constexpr uint32_t kKeyPeriod = 0xBE;
constexpr uint32_t kKeySlash = 0xBF;
constexpr uint32_t kKeyGrave = 0xC0;
constexpr uint32_t kKeyLeftBracket = 0xDB;
constexpr uint32_t kKeyBackslash = 0xDC;
constexpr uint32_t kKeyRightBracket = 0xDD;
constexpr uint32_t kKeyQuote = 0xDE;
constexpr uint32_t kKeyOem102 = 0xE2;

// What WM_GETMINMAXINFO's lParam points to.
struct MinMaxInfo {
    int32_t maxTrackWidth = 0;
    int32_t maxTrackHeight = 0;
};

// lParam of keyboard messages.
constexpr int64_t KeyLParam(uint32_t scanCode, bool extended, bool altDown, bool wasDown, bool released)
{
    return static_cast<int64_t>(1u | ((scanCode & 0xFFu) << 16) | (extended ? 1u << 24 : 0u) |
                                (altDown ? 1u << 29 : 0u) | (wasDown ? 1u << 30 : 0u) |
                                (released ? 1u << 31 : 0u));
}

// lParam and wParam packing of two 16-bit values (low first).
constexpr int64_t PackLowHigh(int32_t low, int32_t high)
{
    return static_cast<int64_t>((static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}
constexpr int16_t LowWord(uint64_t value) { return static_cast<int16_t>(value & 0xFFFFu); }
constexpr int16_t HighWord(uint64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFFu); }

}  // namespace host
