#pragma once
// ModalLoopTimer: keeps the game ticking (every 33 ms) while a modal move, size or menu loop
// holds the main thread. The main window procedure starts it on entering such a loop and stops
// it on leaving; the timer runs one platform tick per firing and stops when the tick says the
// program should end. One instance (created before the main loop, freed after the shutdown
// drain); main thread only.
#include "host/window/WindowMessages.h"
#include "platform/core/Result.h"

class MainWindowHolder;

class ModalLoopTimer {
public:
    static constexpr uintptr_t kTimerId = 1;
    static constexpr uint32_t kIntervalMs = 33;

    static ModalLoopTimer* Get();
    // Frees the instance (after Stop).
    static void Destroy();

    // Starts the timer unless one runs or there is no window.
    void Start();
    // Kills a running timer.
    void Stop();
    bool IsRunning() const { return timerId != 0; }

    // The timer's callback: one platform tick; false stops the timer.
    bool RunTick();

    host::WindowHandle window = host::kNoWindow;
    uintptr_t timerId = 0;
    MainWindowHolder* context = nullptr;
    bool (*callback)(MainWindowHolder* context) = nullptr;
};

// Creates the timer for the game window with the tick callback bound to `holder`. 0x96020000
// when it exists already or cannot be allocated.
Result CreateModalLoopTimer(MainWindowHolder* holder);
// Stops the timer when it exists and clears the global pointer (the object stays for Destroy).
void StopModalLoopTimer();
