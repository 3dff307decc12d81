#pragma once
// Lives on the stack of RunPlatformMain from before the application exists to the very end;
// published through a global pointer for the window procedures. Holds the exit code taken
// from the quit message and the cursor-clip switch. Main thread only.
#include <cstdint>

class MainWindowHolder {
public:
    MainWindowHolder();
    ~MainWindowHolder();
    MainWindowHolder(const MainWindowHolder&) = delete;
    MainWindowHolder& operator=(const MainWindowHolder&) = delete;

    static MainWindowHolder* Get();

    int32_t exitCode = 0;
    uint8_t reserved = 0;
    bool cursorClip = false;
};
