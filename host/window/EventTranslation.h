#pragma once
// Turns SDL events into message records. Internal to host/window (it speaks SDL); kept apart
// from the pump so that its rules can be tested without a video driver.
#include "host/window/WindowMessages.h"

#include <SDL.h>

namespace host {

// PC scan code (set 1), extended flag and virtual-key code of a key position; 0 when unknown.
struct KeyCodes {
    uint32_t virtualKey;
    uint32_t scanCode;
    bool extended;
};
KeyCodes KeyCodesFromScancode(SDL_Scancode scancode);

// Keeps what the messages need beyond one event: pressed mouse buttons and modifiers.
class EventTranslator {
public:
    static constexpr int kMaxMessages = 16;

    // Writes the messages for `event` addressed to `window` into `out` and returns how many.
    // Key repeats that SDL generates are dropped: the game keeps its own repeat.
    int Translate(const SDL_Event& event, WindowHandle window, uint32_t time, Message* out);

    uint64_t MouseKeyState() const;

private:
    uint32_t m_buttons = 0;  // SDL button mask
    uint16_t m_modifiers = 0;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
};

}  // namespace host
