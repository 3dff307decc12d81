#pragma once
// Modal message boxes with one OK button (SDL message boxes). The call returns when the user
// closes the box. Tests (and headless runs) install a hook that receives the box instead.
// Any thread; the box runs its own loop on the calling thread.
#include "host/window/WindowMessages.h"

#include <cstdint>

namespace host {

constexpr uint32_t kMessageBoxOk = 0x0;
constexpr uint32_t kMessageBoxRightToLeft = 0x100000;  // right-to-left reading order

struct MessageBoxRequest {
    WindowHandle owner;
    const char* title;  // UTF-8
    const char* text;   // UTF-8
    uint32_t flags;
};

// Answers true when the box was shown (the hook's answer when a hook is installed).
using MessageBoxHook = bool (*)(const MessageBoxRequest& request);
void SetMessageBoxHook(MessageBoxHook hook);

bool ShowMessageBox(WindowHandle owner, const char* title, const char* text, uint32_t flags);

}  // namespace host
