#include "platform/input/MouseInput.h"

#include "host/input/InputDevices.h"
#include "host/window/Cursor.h"
#include "host/window/WindowSystem.h"

#include <algorithm>
#include <iterator>

namespace {

int64_t MouseSubclassProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam, uintptr_t,
                          uintptr_t referenceData)
{
    if (reinterpret_cast<MouseInput*>(referenceData)->HandleMessage(message, wParam, lParam))
        return 0;
    return host::CallNextProcedure(window, message, wParam, lParam);
}

}  // namespace

MouseInput::MouseInput()
{
    std::fill(std::begin(repeatTimers), std::end(repeatTimers), kDefaultRepeatDelay);
}

bool MouseInput::Open(host::WindowHandle target, host::InputBackend* devices)
{
    // The hook comes first: without a device the double clicks still arrive by message.
    if (!host::AttachSubclassProcedure(target, MouseSubclassProc, 0, reinterpret_cast<uintptr_t>(this)))
        return false;
    window = target;
    if (devices == nullptr || !devices->OpenMouse())
        return false;
    device = devices;
    return true;
}

void MouseInput::Close()
{
    if (window != host::kNoWindow)
        host::DetachSubclassProcedure(window, MouseSubclassProc, 0);
    if (device != nullptr)
        device->CloseMouse();
    device = nullptr;
    window = host::kNoWindow;
}

void MouseInput::Poll()
{
    if (device == nullptr)
        return;
    int32_t dx = 0;
    int32_t dy = 0;
    if (device->ReadMouseMotion(&dx, &dy)) {
        state.dx += dx;
        state.dy += dy;
    } else {
        device->OpenMouse();  // acquire again; this frame's motion is lost
    }
    int32_t x = 0;
    int32_t y = 0;
    host::GetCursorScreenPosition(&x, &y);
    host::ScreenToClient(window, &x, &y);
    state.x = x;
    state.y = y;
    state.wheel = wheelAccumulator / host::kWheelDelta;
    wheelAccumulator -= state.wheel * host::kWheelDelta;
}

void MouseInput::ReleaseButtons()
{
    state.released |= state.held;
    state.held = 0;
}

void MouseInput::Update(float milliseconds, MouseInputState* out)
{
    Poll();
    if (device != nullptr) {
        uint8_t buttons[host::kMouseDeviceButtons] = {};
        if (!device->ReadMouseButtons(buttons)) {
            ReleaseButtons();
        } else {
            // Device order: left, right, middle, extra 1, extra 2.
            const int left = swapButtons ? 1 : 0;
            const int right = swapButtons ? 0 : 1;
            uint32_t held = 0;
            held |= (buttons[left] & 0x80) != 0 ? kMouseButtonLeft : 0;
            held |= (buttons[2] & 0x80) != 0 ? kMouseButtonMiddle : 0;
            held |= (buttons[right] & 0x80) != 0 ? kMouseButtonRight : 0;
            held |= (buttons[3] & 0x80) != 0 ? kMouseButtonExtra1 : 0;
            held |= (buttons[4] & 0x80) != 0 ? kMouseButtonExtra2 : 0;
            state.released |= state.held & ~held;
            state.pressed |= held & ~state.held;
            state.held = held;
        }
    }
    for (uint32_t button = 0; button < kMouseButtonCount; ++button) {
        if ((state.held & (1u << button)) != 0) {
            repeatTimers[button] -= milliseconds;
            if (repeatTimers[button] < 0.0f) {
                repeatTimers[button] = repeatInterval;
                state.repeated |= 1u << button;
            }
        } else {
            repeatTimers[button] = repeatDelay;
        }
    }
    *out = state;
    state.x = state.y = state.wheel = state.dx = state.dy = 0;
    state.pressed = state.doubleClicked = state.released = state.repeated = 0;
}

void MouseInput::Clear()
{
    state = MouseInputState{};
    wheelAccumulator = 0;
}

bool MouseInput::HandleMessage(uint32_t message, uint64_t wParam, int64_t)
{
    auto doubleClick = [this](uint32_t bit) { state.held |= bit; state.doubleClicked |= bit; };
    switch (message) {
    case host::kMsgLeftButtonDown:
    case host::kMsgRightButtonDown:
    case host::kMsgMiddleButtonDown:
    case host::kMsgExtraButtonDown:
        host::CaptureMouse(window);
        return false;
    case host::kMsgLeftButtonUp:
    case host::kMsgRightButtonUp:
    case host::kMsgMiddleButtonUp:
    case host::kMsgExtraButtonUp:
        host::CaptureMouse(host::kNoWindow);
        return false;
    case host::kMsgLeftButtonDoubleClick: doubleClick(kMouseButtonLeft); return false;
    case host::kMsgMiddleButtonDoubleClick: doubleClick(kMouseButtonMiddle); return false;
    case host::kMsgRightButtonDoubleClick: doubleClick(kMouseButtonRight); return false;
    case host::kMsgExtraButtonDoubleClick:
        doubleClick(host::HighWord(wParam) == 1 ? kMouseButtonExtra1 : kMouseButtonExtra2);
        return false;
    case host::kMsgMouseWheel:
        wheelAccumulator += host::HighWord(wParam);
        return false;
    case host::kMsgActivate:
        if (host::LowWord(wParam) != 0) {
            if (device != nullptr)
                device->OpenMouse();
        } else {
            ReleaseButtons();
        }
        return false;
    case host::kMsgEnterMenuLoop:
    case host::kMsgEnterSizeMove:
        ReleaseButtons();
        return false;
    case host::kMsgNcRightButtonDown:
        return true;  // a right click on the frame opens no window menu
    default:
        return false;
    }
}
