#pragma once
// The input objects of one game window: keyboard, mouse and cursor state, each hooked into the
// window's messages. Made and destroyed by the input system; main thread only.
#include "platform/input/CursorState.h"
#include "platform/input/KeyboardInput.h"
#include "platform/input/MouseInput.h"

namespace host {
class InputBackend;
}

class InputWindow {
public:
    // Builds the three parts for `window`; null when the cursor cannot hook the window. A
    // missing mouse device or keyboard hook is not fatal.
    static InputWindow* Create(host::WindowHandle window, host::InputBackend* devices);
    // Unhooks everything and frees the record.
    static void Destroy(InputWindow* input);

    host::WindowHandle window = host::kNoWindow;
    MouseInput mouse;
    KeyboardInput keyboard;
    CursorState cursor;
};
