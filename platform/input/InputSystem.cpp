#include "platform/input/InputSystem.h"

#include "host/input/InputDevices.h"
#include "host/sync/NamedMutex.h"
#include "host/window/Cursor.h"
#include "host/window/WindowSystem.h"
#include "platform/input/ActiveGameWindow.h"
#include "platform/pad/PadDriver.h"
#include "platform/input/InputWindow.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

InputSystem* g_input = nullptr;

// The device interface is made and released under a mutex shared with other processes that
// use the same name.
host::InputBackend* CreateDevices()
{
    host::NamedMutex mutex;
    host::NamedMutex opened;
    const bool locked = mutex.Create(InputSystem::kDeviceMutexName) && opened.Open(InputSystem::kDeviceMutexName) &&
                        opened.Wait();
    host::InputBackend* devices = &host::GetInputBackend();
    if (locked)
        opened.Release();
    return devices;
}

int64_t InputSystemSubclassProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                                uintptr_t, uintptr_t referenceData)
{
    if (message == host::kMsgDeviceChange && wParam == host::kDeviceNodesChanged) {
        PadManager& pads = reinterpret_cast<InputSystem*>(referenceData)->GetPadManager();
        if (pads.State() == PadManager::kStateReading || pads.State() == PadManager::kStateNoPad)
            pads.SetState(PadManager::kStateReset);
    }
    return host::CallNextProcedure(window, message, wParam, lParam);
}

}  // namespace

bool InputSystem::Create(host::WindowHandle mainWindow)
{
    if (g_input != nullptr)
        return false;
    InputSystem* input = new (std::align_val_t(64), std::nothrow) InputSystem();
    if (input == nullptr)
        return false;
    g_input = input;
    if (!input->Initialize(mainWindow)) {
        input->~InputSystem();
        ::operator delete(input, std::align_val_t(64));
        return false;
    }
    return true;
}

void InputSystem::Destroy()
{
    InputSystem* input = g_input;
    if (input == nullptr)
        return;
    input->Shutdown();
    input->~InputSystem();
    ::operator delete(input, std::align_val_t(64));
}

InputSystem* InputSystem::Get()
{
    return g_input;
}

InputSystem::InputSystem()
{
    m_working.Clear();
    m_published.Clear();
}

InputSystem::~InputSystem()
{
    m_pads.ClosePads();
    if (g_input == this)
        g_input = nullptr;
}

bool InputSystem::Initialize(host::WindowHandle mainWindow)
{
    m_devices = CreateDevices();
    if (m_devices == nullptr)
        return false;
    InputWindow* input = InputWindow::Create(mainWindow, m_devices);
    if (input != nullptr) {
        m_windows.push_back(input);
        if (host::AttachSubclassProcedure(mainWindow, InputSystemSubclassProc, 0, reinterpret_cast<uintptr_t>(this)) &&
            PadDriver::Instance().Initialize() == 0) {
            if (m_pads.OpenPads()) {
                m_pads.window = mainWindow;
                m_pads.devices = m_devices;
                m_pads.ChooseActivePad();
                m_rumble.padManager = &m_pads;
                return true;
            }
            PadDriver::Instance().Shutdown();
        }
    }
    Shutdown();
    return false;
}

void InputSystem::Shutdown()
{
    if (m_rumble.padManager != nullptr) {
        m_rumble.padManager->SetVibration(0.0f, 0.0f);
        m_rumble.padManager = nullptr;
    }
    m_pads.window = host::kNoWindow;
    m_pads.devices = nullptr;
    m_pads.ClosePads();
    PadDriver::Instance().Shutdown();
    if (!m_windows.empty()) {
        host::DetachSubclassProcedure(m_windows.front()->window, InputSystemSubclassProc, 0);
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            InputWindow::Destroy(*it);
        m_windows.clear();
    }
    if (m_devices != nullptr) {
        host::NamedMutex mutex;
        host::NamedMutex opened;
        const bool locked = mutex.Create(kDeviceMutexName) && opened.Open(kDeviceMutexName) && opened.Wait();
        m_devices = nullptr;
        if (locked)
            opened.Release();
    }
}

InputWindow* InputSystem::FindActiveWindowInput() const
{
    const host::WindowHandle active = ActiveGameWindow();
    for (InputWindow* input : m_windows) {
        if (input->window == active)
            return input;
    }
    return m_windows.empty() ? nullptr : m_windows.back();
}

CursorState& InputSystem::GetCursorState()
{
    InputWindow* input = FindActiveWindowInput();
    return input != nullptr ? input->cursor : m_defaultCursor;
}

MouseInput& InputSystem::GetMouse()
{
    InputWindow* input = FindActiveWindowInput();
    return input != nullptr ? input->mouse : m_defaultMouse;
}

KeyboardInput& InputSystem::GetKeyboard()
{
    InputWindow* input = FindActiveWindowInput();
    return input != nullptr ? input->keyboard : m_defaultKeyboard;
}

void InputSystem::AddWindow(host::WindowHandle window)
{
    for (InputWindow* input : m_windows) {
        if (input->window == window)
            return;
    }
    InputWindow* input = InputWindow::Create(window, m_devices);
    if (input == nullptr)
        return;
    if (!m_windows.empty())
        std::copy(std::begin(m_windows.front()->cursor.shapes), std::end(m_windows.front()->cursor.shapes),
                  std::begin(input->cursor.shapes));
    input->cursor.shape = 1;
    input->cursor.ApplyCursor();
    m_windows.push_back(input);
}

void InputSystem::RemoveWindow(host::WindowHandle window)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if ((*it)->window == window) {
            InputWindow::Destroy(*it);
            m_windows.erase(it);
            return;
        }
    }
}

void InputSystem::StoreWindowHandle(RawInputSnapshot* snapshot) const
{
    const InputWindow* input = FindActiveWindowInput();
    snapshot->window = input != nullptr ? input->window : host::kNoWindow;
}

void InputSystem::ReleaseAll()
{
    KeyboardInput& keyboard = GetKeyboard();
    keyboard.ReleaseAll();
    if (&keyboard != &m_defaultKeyboard)
        m_defaultKeyboard.ReleaseAll();
    GetMouse().Clear();
    m_defaultMouse.Clear();
    m_pads.ClearState();
}

void InputSystem::SetInputEnabled(uint8_t enabled)
{
    m_inputEnabled = enabled;
    if (Pad* pad = m_pads.ActivePad())
        pad->SetOutputEnabled(enabled != 0);
}

void InputSystem::Update(float frameSeconds)
{
    const float milliseconds = frameSeconds * 1000.0f;
    GetKeyboard().Update(milliseconds, &m_working.keyboard);
    m_published.keyboard = m_working.keyboard;

    m_pads.Update(milliseconds, &m_working.pad, backgroundInput);
    m_rumble.silenced = applicationMinimised || (!applicationActive && !backgroundInput);
    m_rumble.Update(milliseconds);
    m_published.pad = m_working.pad;

    GetMouse().Update(milliseconds, &m_working.mouse);
    m_published.mouse = m_working.mouse;

    CursorState& cursor = GetCursorState();
    if (cursor.window != host::kNoWindow && cursor.window == ActiveGameWindow()) {
        if ((cursor.flags & CursorState::kSizeChanged) != 0) {
            cursor.flags &= ~CursorState::kSizeChanged;
            cursor.UpdateClip();
        }
        if (cursorHoldMode == 1) {
            host::ScreenRect client;
            int32_t x = m_working.mouse.x;
            int32_t y = m_working.mouse.y;
            if (host::GetClientRectangle(cursor.window, &client) && x >= client.left && x <= client.right &&
                y >= client.top && y <= client.bottom && host::ClientToScreen(cursor.window, &x, &y))
                host::SetCursorScreenPosition(x, y);
        }
    }
    StoreWindowHandle(&m_working);
    StoreWindowHandle(&m_published);
}

void InputSystem::RunCallbacks()
{
    for (InputCallbackSlot& slot : m_callbacks) {
        if (slot.user != nullptr)
            slot.invoker(slot.user, slot.function, &m_published);
    }
}
