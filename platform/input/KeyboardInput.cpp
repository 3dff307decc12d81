#include "platform/input/KeyboardInput.h"

#include "host/window/WindowSystem.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <iterator>

namespace {

int64_t KeyboardSubclassProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                             uintptr_t referenceData)
{
    reinterpret_cast<KeyboardInput*>(referenceData)->HandleMessage(message, wParam, lParam);
    return host::CallNextProcedure(window, message, wParam, lParam);
}

// Navigation and numeric-pad keys whose virtual keys change with Shift and Num Lock.
constexpr uint8_t kShiftedKeys[] = {33, 34, 35, 36, 37, 38, 39, 40, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 45, 46, 110};

}  // namespace

KeyboardInput::KeyboardInput()
{
    std::fill(std::begin(repeatTimers), std::end(repeatTimers), kDefaultRepeatDelay);
}

bool KeyboardInput::Attach(host::WindowHandle target)
{
    ReadRepeatSettings();
    window = target;
    RefreshLayout();
    if (!host::AttachSubclassProcedure(target, KeyboardSubclassProc, 0, reinterpret_cast<uintptr_t>(this))) {
        host::DetachSubclassProcedure(target, KeyboardSubclassProc, 0);
        window = host::kNoWindow;
        return false;
    }
    return true;
}

void KeyboardInput::Detach()
{
    if (window != host::kNoWindow)
        host::DetachSubclassProcedure(window, KeyboardSubclassProc, 0);
    window = host::kNoWindow;
}

void KeyboardInput::PushEvent(uint32_t kind, uint32_t keyCode, uint32_t character)
{
    const uint32_t next = (state.writeIndex + 1) % kKeyEventRingSize;
    if (next == state.readIndex)
        return;  // full: dropped
    state.events[state.writeIndex] = KeyEvent{kind, static_cast<uint8_t>(keyCode), static_cast<uint8_t>(character)};
    state.writeIndex = next;
}

void KeyboardInput::PressKey(uint32_t virtualKey)
{
    const uint32_t code = KeyCodeFromVirtualKey(virtualKey);
    if (code == 0)
        return;
    if ((state.keys[code] & kKeyHeld) == 0) {
        state.keys[code] |= kKeyHeld | kKeyPressed;
        PushEvent(kKeyEventDown, code, 0);
        state.activity = 1;
    }
    if (code == kKeyCodeShift || code == kKeyCodeNumLock) {
        for (uint8_t shifted : kShiftedKeys)
            ReleaseKey(shifted);
    }
}

void KeyboardInput::ReleaseKey(uint32_t keyCode)
{
    if (keyCode >= kKeyCodeCount || (state.keys[keyCode] & kKeyHeld) == 0)
        return;
    state.keys[keyCode] = (state.keys[keyCode] & ~kKeyHeld) | kKeyReleased;
    PushEvent(kKeyEventUp, keyCode, 0);
}

void KeyboardInput::ReleaseAll()
{
    for (uint32_t code = 0; code < kKeyCodeCount; ++code)
        ReleaseKey(code);
}

void KeyboardInput::HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case host::kMsgKeyDown:
    case host::kMsgSysKeyDown: {
        const uint32_t virtualKey = static_cast<uint32_t>(wParam);
        if ((lParam & (int64_t{1} << 30)) != 0) {
            // The machine's own repeat: only a key we missed the press of counts.
            const uint32_t code = KeyCodeFromVirtualKey(virtualKey);
            if (code == 0 || (state.keys[code] & kKeyHeld) != 0)
                return;
        }
        PressKey(virtualKey);
        return;
    }
    case host::kMsgKeyUp:
    case host::kMsgSysKeyUp: {
        const uint32_t code = KeyCodeFromVirtualKey(static_cast<uint32_t>(wParam));
        if (code == kKeyCodePrintScreen) {
            // Print Screen arrives only as a release: it reads as a press that is never held.
            if ((state.keys[code] & kKeyPressed) == 0) {
                state.keys[code] |= kKeyPressed;
                PushEvent(kKeyEventDown, code, 0);
                state.activity = 1;
            }
            return;
        }
        ReleaseKey(code);
        return;
    }
    case host::kMsgChar:
    case 0x0106:  // WM_SYSCHAR
        if (wParam <= 127)
            PushEvent(kKeyEventCharacter, static_cast<uint32_t>(wParam), static_cast<uint32_t>(wParam));
        return;
    case host::kMsgActivate:
        if (host::LowWord(wParam) == 0)
            ReleaseAll();
        RefreshLayout();
        return;
    case host::kMsgInputLanguageChange:
        RefreshLayout();
        return;
    case host::kMsgSettingChange:
        ReadRepeatSettings();
        return;
    case host::kMsgEnterMenuLoop:
    case host::kMsgEnterSizeMove:
        ReleaseAll();
        return;
    default:
        return;
    }
}

void KeyboardInput::ApplyRepeatSettings(int32_t delayIndex, int32_t speedIndex)
{
    if (delayIndex >= 0 && delayIndex <= 3) {
        repeatDelay = std::min(static_cast<float>((delayIndex + 1) * 250), 1000.0f);
        std::fill(std::begin(repeatTimers), std::end(repeatTimers), repeatDelay);
    }
    if (speedIndex >= 0 && speedIndex <= 31)
        repeatInterval = std::min(1000.0f / (static_cast<float>(speedIndex) / 31.0f * 27.5f + 2.5f), 1000.0f);
}

void KeyboardInput::ReadRepeatSettings()
{
    ApplyRepeatSettings(-1, -1);
}

void KeyboardInput::RefreshLayout()
{
    layoutId = kDefaultLayoutId;
}

void KeyboardInput::Update(float milliseconds, KeyboardInputState* out)
{
    for (uint32_t code = 8; code < kKeyCodeCount; ++code) {
        if ((state.keys[code] & kKeyHeld) != 0) {
            repeatTimers[code] -= milliseconds;
            if (repeatTimers[code] < 0.0f) {
                repeatTimers[code] = repeatInterval;
                state.keys[code] |= kKeyRepeated;
                PushEvent(kKeyEventRepeat, code, 0);
            }
        } else {
            repeatTimers[code] = repeatDelay;
        }
    }
    *out = state;
    state.writeIndex = state.readIndex;
    uint32_t anyHeld = 0;
    for (uint32_t& key : state.keys) {
        key &= kKeyHeld;
        anyHeld |= key;
    }
    state.activity = anyHeld != 0 ? 1 : 0;
}
