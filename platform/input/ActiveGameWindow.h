#pragma once
// The active game window: the window the input reads from. By default the window that has the
// keyboard focus; the platform (or a test) may install its own answer. Main thread only.
#include "host/window/WindowMessages.h"

using ActiveGameWindowQuery = host::WindowHandle (*)();

host::WindowHandle ActiveGameWindow();
// Installs the answer; null goes back to the focused window.
void SetActiveGameWindowQuery(ActiveGameWindowQuery query);
