#pragma once
// Windows, window procedures and the message pump over SDL2.
//
// Each window has a chain of procedures: its own procedure at the bottom and subclass
// procedures pushed on top. A message goes to the top of the chain; a subclass procedure
// passes it on with CallNextProcedure, and the window's own procedure ends with
// DefaultWindowProcedure for what it does not handle (a close destroys the window).
//
// The pump turns SDL events into message records (WindowMessages.h) and queues them with the
// messages posted by the program; PeekNextMessage returns them in order, WM_QUIT last.
// Headless machines get SDL's offscreen video driver (or its dummy driver). Windows exist
// even when no video driver can start: they then receive only the messages the program posts.
//
// SIGINT, SIGTERM and SIGHUP, once InstallQuitSignalHandlers ran, end the run as closing the
// windows would: every window is sent a close message through the queue (a quit message when there
// is no window).
//
// Threading: windows are created, pumped and dispatched on one thread (the main thread);
// PostWindowMessage and PostQuit may be called from any thread.
#include "host/window/WindowMessages.h"

#include <cstdint>

namespace host {

using WindowProcedure = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
using SubclassProcedure = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                                      uintptr_t subclassId, uintptr_t referenceData);
using TimerProcedure = void (*)(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

struct WindowCreateInfo {
    const char* title = "";
    int32_t x = kWindowPositionDefault;
    int32_t y = kWindowPositionDefault;
    int32_t width = 640;
    int32_t height = 480;
    bool visible = true;
    bool resizable = false;
    bool borderless = false;  // no frame (a popup)
    bool toolWindow = false;  // kept off the task bar
    WindowProcedure procedure = nullptr;
    uintptr_t userData = 0;

    static constexpr int32_t kWindowPositionDefault = 0x7FFFFFFF;
};

// Creates a window; its procedure receives WM_CREATE before this returns. kNoWindow on failure.
WindowHandle CreateHostWindow(const WindowCreateInfo& info);
// Sends WM_DESTROY and WM_NCDESTROY through the chain, then removes the window. False when
// the window does not exist.
bool DestroyHostWindow(WindowHandle window);
bool IsHostWindow(WindowHandle window);
// True when the window has a surface of the video driver (false for a window made while no
// video driver could start: it only receives the messages the program posts).
bool HasVideoSurface(WindowHandle window);
// The running video driver's name ("x11", "wayland", "offscreen", "dummy"...); null when none
// runs.
const char* GetVideoDriverName();
// True for the drivers that show nothing on a screen (offscreen, dummy).
bool IsHeadlessVideoDriver(const char* name);
// True when the window is backed by a real (or offscreen) video driver window.
bool HasVideoWindow(WindowHandle window);
uint32_t WindowCount();

bool ShowHostWindow(WindowHandle window, bool visible);
bool IsHostWindowVisible(WindowHandle window);
// The size of the primary screen (1920 x 1080 without a video driver).
void GetPrimaryScreenSize(int32_t* width, int32_t* height);
// Draws 24-bit RGB pixels (rows top first, `pitch` bytes apart) at the window's top left and
// shows them; false without a video window.
bool PaintWindowImage(WindowHandle window, const uint8_t* rgb, int32_t width, int32_t height, int32_t pitch);
bool GetWindowClientSize(WindowHandle window, int32_t* width, int32_t* height);
// The outer top-left on the screen (kept for windows without a video window as well).
bool GetHostWindowPosition(WindowHandle window, int32_t* x, int32_t* y);
bool SetHostWindowPosition(WindowHandle window, int32_t x, int32_t y);
// Gives the client area a new size and sends WM_SIZE (restored, width and height in lParam)
// through the window's chain before returning, as the desktop does; false for an empty size.
bool SetHostWindowSize(WindowHandle window, int32_t width, int32_t height);
// A window without a frame (a popup) or with one.
bool SetHostWindowBorderless(WindowHandle window, bool borderless);
bool IsHostWindowBorderless(WindowHandle window);
bool SetWindowUserData(WindowHandle window, uintptr_t data);
uintptr_t GetWindowUserData(WindowHandle window);
// The window that has the keyboard focus, or kNoWindow.
WindowHandle GetActiveHostWindow();
// Brings `window` to the front and records it as the focused window until the machine reports
// another focus (kNoWindow: none). Sends no messages. False for an unknown window.
bool SetActiveHostWindow(WindowHandle window);

// Subclassing: (procedure, id) names one entry of the window's chain.
bool AttachSubclassProcedure(WindowHandle window, SubclassProcedure procedure, uintptr_t subclassId,
                       uintptr_t referenceData);
bool DetachSubclassProcedure(WindowHandle window, SubclassProcedure procedure, uintptr_t subclassId);
// From inside a subclass procedure: passes the message to the next entry down the chain.
int64_t CallNextProcedure(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// What a window does with a message nobody handled: WM_CLOSE destroys the window.
int64_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// Calls the window's chain at once and returns its answer (0 for no window).
int64_t SendWindowMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Queues a message; kNoWindow addresses the thread (the message is returned by the pump and
// dispatched to nobody).
bool PostWindowMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Queues WM_QUIT with the exit code; it is returned once no other message is queued.
void PostQuit(int32_t exitCode);

// Pumps the machine's events into the queue, then returns the next message; false when there
// is none. With `remove` false the message stays queued.
bool PeekNextMessage(Message* out, bool remove);
// Hook for text translation of key messages; characters come from the machine's text input,
// so this does nothing.
void TranslateKeyMessage(const Message& message);
// Delivers a message to its window's chain (WM_TIMER with a timer procedure calls it).
int64_t DispatchWindowMessage(const Message& message);

// Timers post WM_TIMER to the window (or call `procedure`) every `milliseconds`.
uintptr_t SetWindowTimer(WindowHandle window, uintptr_t timerId, uint32_t milliseconds, TimerProcedure procedure);
bool KillWindowTimer(WindowHandle window, uintptr_t timerId);

// SIGINT, SIGTERM and SIGHUP close the windows (see above). Idempotent.
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();
// True from a quit signal (or the video driver's quit) until the pump has turned it into
// close messages: long work outside the pump (start-up loads) asks here to stop early.
bool IsQuitSignalPending();

// Drops every window, timer and queued message and stops the video driver (end of the run and
// tests).
void ShutdownWindowing();

}  // namespace host
