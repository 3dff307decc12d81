#pragma once
// Internal to host/window: what the cursor and message-box code needs of the window records.
#include "host/window/WindowMessages.h"

#include <SDL.h>

namespace host {

// The SDL window behind a window handle, or null (no window, or no video driver).
SDL_Window* VideoWindowOf(WindowHandle window);
// Called by the pump for every mouse motion: the pointer's client position in `window` (turned
// into screen coordinates when asked for).
void NoteCursorMoved(WindowHandle window, int32_t x, int32_t y);
// Called when the pump or the program drops every window: cursors and clip start afresh.
void ResetCursorState();

}  // namespace host
