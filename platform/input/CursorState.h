#pragma once
// The pointer of one game window: which of the 17 cursor shapes shows (or the arrow, or none)
// and whether the pointer is clipped to the window's client area. The UI sets the shape index
// and the visible bit, then calls ApplyCursor. Main thread only.
#include "host/window/Cursor.h"

class CursorState {
public:
    static constexpr uint32_t kShapeCount = 17;
    static constexpr uint32_t kVisible = 0x1;
    static constexpr uint32_t kClip = 0x2;
    static constexpr uint32_t kSizeChanged = 0x4;

    // Hooks the window's messages; false when the window cannot be hooked.
    bool Attach(host::WindowHandle window);
    void Detach();
    // Shows the current shape (the arrow when it has none), or nothing when hidden.
    void ApplyCursor() const;
    // Clips the pointer to the client area when asked, the window is the active game window and
    // its size is settled; releases the clip otherwise.
    void UpdateClip() const;
    // Sets the shape index (outside 0..16: none) and the visible bit.
    void SetShape(int32_t index, bool visible);
    void HandleMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    host::WindowHandle window = host::kNoWindow;
    host::CursorHandle shapes[kShapeCount] = {};
    int32_t shape = -1;
    uint32_t flags = kVisible;
};
