#pragma once
// Lives on the stack of RunPlatformMain from before the application exists to the very end;
// published through a global pointer for the window procedures. Holds the splash window, the
// exit code taken from the quit message and the cursor-clip switch (turned on and off by the
// UI's cursor system). Its destruction closes the splash window. Main thread only.
#include "platform/app/SplashWindow.h"
#include "platform/core/Result.h"

#include <cstdint>

class MainWindowHolder {
public:
    MainWindowHolder();
    ~MainWindowHolder();
    MainWindowHolder(const MainWindowHolder&) = delete;
    MainWindowHolder& operator=(const MainWindowHolder&) = delete;

    static MainWindowHolder* Get();

    // Keeps the pointer inside the game window's client area while the switch is on and the
    // window is active and in front; releases it otherwise. -1 for an empty client area (a
    // minimised window), after releasing the clip.
    Result UpdateCursorClip();

    SplashWindow splash;
    int32_t exitCode = 0;
    uint8_t reserved = 0;
    bool cursorClip = false;
};
