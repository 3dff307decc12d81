#pragma once
// The game window's procedure, handed to the GPU device in the window description. Runs on
// the main thread inside the message dispatch. Closing the window (or a quit signal, which
// closes it) destroys it, and its destruction posts the quit message that ends the main loop.
#include "host/window/WindowMessages.h"

#include <cstdint>

int64_t MainWindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
