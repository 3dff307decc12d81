#pragma once
// The pointer: cursor shapes made from images, the shape shown, the pointer position in screen
// coordinates, and the clip rectangle that keeps the pointer inside a window (SDL's mouse grab
// with a confining rectangle). Without a video driver every call still keeps its state, so the
// callers' rules can be tested headless. Main thread only.
#include "host/window/WindowMessages.h"

#include <cstdint>

namespace host {

// Cursor shapes are named by handles that are never reused; 0 is none (a hidden pointer).
using CursorHandle = uintptr_t;
constexpr CursorHandle kNoCursor = 0;

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Makes a cursor from 32-bit RGBA pixels (rows top first); kNoCursor for a bad size or no pixels.
CursorHandle CreateCursorFromImage(const uint8_t* rgba, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
// The system's arrow; the same handle every time.
CursorHandle GetArrowCursor();
// Frees a cursor made from an image (the arrow stays); false for an unknown handle.
bool DestroyCursor(CursorHandle cursor);
// Shows `cursor` over the program's windows; kNoCursor hides the pointer. Returns the previous.
CursorHandle SetCurrentCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();
// Number of cursors made from images that still exist.
uint32_t CursorCount();

// The window's client rectangle in its own coordinates: (0, 0, width, height).
bool GetClientRectangle(WindowHandle window, ScreenRect* rect);
// The window's outer rectangle on the screen (windows here have no frame: the client area).
bool GetWindowRectangle(WindowHandle window, ScreenRect* rect);
bool ClientToScreen(WindowHandle window, int32_t* x, int32_t* y);
bool ScreenToClient(WindowHandle window, int32_t* x, int32_t* y);

// The pointer position on the screen as last reported by the machine or set by the program.
void GetCursorScreenPosition(int32_t* x, int32_t* y);
// Moves the pointer (a warp inside the program's window under it).
void SetCursorScreenPosition(int32_t x, int32_t y);

// Keeps the mouse reporting to `window` while a button is held outside it (SetCapture);
// kNoWindow releases the capture.
void CaptureMouse(WindowHandle window);
WindowHandle MouseCaptureWindow();

// Confines the pointer to `rect` (screen coordinates); null releases it. False for an empty
// rectangle.
bool ClipCursorTo(const ScreenRect* rect);
// The rectangle the pointer is confined to; false when it is free.
bool GetCursorClip(ScreenRect* rect);

}  // namespace host
