#pragma once
// The splash window: a borderless window centred on the primary screen that shows the start-up
// picture while the services start. Opened by the start-up (not on a handheld), closed by the
// first screen that is ready or by an error box; closing it asks the game window to appear.
// Owned by the MainWindowHolder; main thread only.
#include "host/window/WindowMessages.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

class SplashWindow {
public:
    static constexpr int32_t kWidth = 960;
    static constexpr int32_t kHeight = 540;
    static constexpr uint32_t kBitmapResource = 107;

    SplashWindow() = default;
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Makes the picture, creates and shows the window. What was created stays for Close.
    Result Open(int32_t showCommand, uint32_t bitmapResource);
    // Destroys the window and the picture, then asks the game window (once) to appear.
    void Close();
    host::WindowHandle Window() const { return m_window; }
    // Paints the picture (the window's paint message).
    void Paint() const;

private:
    host::WindowHandle m_window = host::kNoWindow;
    std::vector<uint8_t> m_bitmap;  // 24-bit RGB, kWidth x kHeight
};

// Asks the game window to appear at the device's next frame end; only a window never shown nor
// asked before takes the request. False when there is no game window or it did not take it.
bool RequestGameWindowShow();
