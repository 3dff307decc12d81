#pragma once
// The mouse of one game window: relative motion and buttons from the mouse device, position
// from the pointer, wheel and double clicks from the window's messages (through a subclass
// procedure). Read once per frame into the raw snapshot. Owned by an InputWindow (or the input
// system's stand-in); main thread only.
#include "host/window/WindowMessages.h"
#include "platform/input/RawInputSnapshot.h"

namespace host {
class InputBackend;
}

class MouseInput {
public:
    static constexpr float kDefaultRepeatDelay = 260.0f;
    static constexpr float kDefaultRepeatInterval = 50.0f;

    MouseInput();

    // Hooks the window's messages and opens the mouse device of `devices`; false when either
    // fails (the hook stays when only the device is missing).
    bool Open(host::WindowHandle window, host::InputBackend* devices);
    void Close();
    // Motion, position and wheel notches of this frame.
    void Poll();
    // One frame: poll, buttons and their repeat by `milliseconds`, copy into `out`, then clear
    // the one-frame fields.
    void Update(float milliseconds, MouseInputState* out);
    // Every held button becomes released.
    void ReleaseButtons();
    // Handles one window message; true when the message must not go further down the chain
    // (its answer is then 0).
    bool HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    // Forgets position, motion, wheel and every button bit.
    void Clear();

    host::WindowHandle window = host::kNoWindow;
    host::InputBackend* device = nullptr;
    MouseInputState state;
    float repeatDelay = kDefaultRepeatDelay;
    float repeatInterval = kDefaultRepeatInterval;
    float repeatTimers[kMouseButtonCount];
    int32_t wheelAccumulator = 0;  // wheel units
    bool swapButtons = false;      // the machine's left-handed setting
};
