#pragma once
// The keyboard of one game window: fed by the window's key and character messages (through a
// subclass procedure), read once per frame into the raw snapshot. Keeps its own auto-repeat:
// the machine's repeated key-downs change nothing. Owned by an InputWindow (or the input
// system's stand-in); main thread only.
#include "host/window/WindowMessages.h"
#include "platform/input/RawInputSnapshot.h"

class KeyboardInput {
public:
    static constexpr float kDefaultRepeatDelay = 260.0f;
    static constexpr float kDefaultRepeatInterval = 50.0f;
    static constexpr uint32_t kDefaultLayoutId = 0x409;  // 1033, US English

    KeyboardInput();

    // Hooks the window's messages; false (and no window kept) when the window cannot be hooked.
    bool Attach(host::WindowHandle window);
    void Detach();

    void PressKey(uint32_t virtualKey);
    void ReleaseKey(uint32_t keyCode);
    void ReleaseAll();
    // Handles one window message before it goes down the window's chain.
    void HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    // Repeat settings from the system's keyboard delay (0..3) and speed (0..31) indices; a
    // negative index keeps the current value.
    void ApplyRepeatSettings(int32_t delayIndex, int32_t speedIndex);
    // The machine offers no repeat settings here: the defaults stay.
    void ReadRepeatSettings();
    void RefreshLayout();

    // One frame: auto-repeat by `milliseconds`, copy into `out`, then clear the one-frame fields.
    void Update(float milliseconds, KeyboardInputState* out);

    host::WindowHandle window = host::kNoWindow;
    KeyboardInputState state;
    float repeatDelay = kDefaultRepeatDelay;
    float repeatInterval = kDefaultRepeatInterval;
    float repeatTimers[kKeyCodeCount];
    uint32_t layoutId = kDefaultLayoutId;

private:
    void PushEvent(uint32_t kind, uint32_t keyCode, uint32_t character);
};
