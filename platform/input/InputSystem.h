#pragma once
// InputSystem: gathers the keyboard, the mouse and the active pad once per frame into one
// RawInputSnapshot and hands it to up to ten per-frame callbacks (slot 1: the platform's
// overlay hook; slot 7: the UI's input hook). Owns the input objects of each game window, the
// pad manager and the rumble mixer. One instance for the run, created by the platform start-up
// (Create) and reached through Get; everything runs on the main thread.
#include "host/window/WindowMessages.h"
#include "platform/input/CursorState.h"
#include "platform/input/KeyboardInput.h"
#include "platform/input/MouseInput.h"
#include "platform/input/PadManager.h"
#include "platform/input/RawInputSnapshot.h"
#include "platform/input/RumbleMixer.h"

#include <vector>

namespace host {
class InputBackend;
}
class InputWindow;

// One per-frame callback: invoker(user, function, snapshot). In use when `user` is set.
struct InputCallbackSlot {
    using Invoker = void (*)(void* user, void* function, RawInputSnapshot* snapshot);
    Invoker invoker = nullptr;
    void* user = nullptr;
    void* function = nullptr;
};

class InputSystem {
public:
    static constexpr uint32_t kCallbackSlots = 10;
    static constexpr uint32_t kOverlaySlot = 1;
    static constexpr uint32_t kUiSlot = 7;
    static constexpr const char* kDeviceMutexName = "Global\\MAROV_DirectInput8Create";

    // Creates, constructs and initialises the instance for `mainWindow`; false (and no
    // instance) when one exists or it cannot start.
    static bool Create(host::WindowHandle mainWindow);
    // Shuts the instance down and destroys it.
    static void Destroy();
    static InputSystem* Get();

    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    bool Initialize(host::WindowHandle mainWindow);
    void Shutdown();
    // One frame of `frameSeconds`: keyboard, pad, rumble and mouse into the snapshots.
    void Update(float frameSeconds);
    // Runs the callbacks in slot order on the published snapshot.
    void RunCallbacks();

    PadManager& GetPadManager() { return m_pads; }
    RumbleMixer& GetRumbleMixer() { return m_rumble; }
    CursorState& GetCursorState();
    MouseInput& GetMouse();
    KeyboardInput& GetKeyboard();
    InputWindow* FindActiveWindowInput() const;
    // Gives `window` its input objects (with the main window's cursor shapes, shape 1 shown).
    void AddWindow(host::WindowHandle window);
    void RemoveWindow(host::WindowHandle window);
    void StoreWindowHandle(RawInputSnapshot* snapshot) const;
    // Releases every key, button and pad button (a change of focus).
    void ReleaseAll();
    // The game's input switch (0 while its window has lost focus); every change goes to the
    // active pad.
    void SetInputEnabled(uint8_t enabled);
    uint8_t InputEnabled() const { return m_inputEnabled; }

    InputCallbackSlot& CallbackSlot(uint32_t index) { return m_callbacks[index]; }
    const RawInputSnapshot& Published() const { return m_published; }
    RawInputSnapshot& Published() { return m_published; }
    const RawInputSnapshot& Working() const { return m_working; }
    host::InputBackend* Devices() const { return m_devices; }
    uint32_t WindowInputCount() const { return static_cast<uint32_t>(m_windows.size()); }

    int32_t cursorHoldMode = 0;
    bool backgroundInput = false;
    // Set by the platform each frame before Update: the application is minimised, or inactive.
    bool applicationMinimised = false;
    bool applicationActive = true;

private:
    RawInputSnapshot m_working;
    RawInputSnapshot m_published;
    InputCallbackSlot m_callbacks[kCallbackSlots];
    host::InputBackend* m_devices = nullptr;
    std::vector<InputWindow*> m_windows;  // the first belongs to the main window
    CursorState m_defaultCursor;
    MouseInput m_defaultMouse;
    KeyboardInput m_defaultKeyboard;
    PadManager m_pads;
    RumbleMixer m_rumble;
    uint8_t m_inputEnabled = 1;
};
