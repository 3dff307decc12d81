#pragma once
// The game window's procedure, handed to the GPU device in the window description. Runs on
// the main thread inside the message dispatch. Closing the window (or a quit signal, which
// closes it) destroys it, and its destruction posts the quit message that ends the main loop.
// Activation keeps the application's flags, mutes sound while the window is inactive (once the
// start-up finished) and releases the cursor clip; modal move, size and menu loops run the
// modal-loop timer.
#include "host/window/WindowMessages.h"

#include <cstdint>

int64_t MainWindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// Whether sound is muted because the window went inactive.
bool IsSoundMutedForInactivity();
// Forgets the last hit-test code and the mute (a new run in the same process, tests).
void ResetMainWindowState();
