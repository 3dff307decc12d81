#include "host/input/FakeInputBackend.h"

#include <cstring>

namespace host {

bool FakeInputBackend::GetGamepadState(uint32_t user, GamepadState* state)
{
    ++stateReads;
    if (user >= kMaxGamepadUsers || !pads[user].connected)
        return false;
    *state = pads[user].state;
    return true;
}

bool FakeInputBackend::SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right)
{
    if (user >= kMaxGamepadUsers || !pads[user].connected)
        return false;
    pads[user].leftMotor = left;
    pads[user].rightMotor = right;
    ++pads[user].vibrationCalls;
    return true;
}

bool FakeInputBackend::OpenMouse()
{
    mouseOpen = mouseAvailable;
    return mouseOpen;
}

bool FakeInputBackend::ReadMouseMotion(int32_t* dx, int32_t* dy)
{
    if (!mouseOpen || mouseLost)
        return false;
    *dx = mouse.dx;
    *dy = mouse.dy;
    mouse.dx = 0;
    mouse.dy = 0;
    return true;
}

bool FakeInputBackend::ReadMouseButtons(uint8_t buttons[kMouseDeviceButtons])
{
    if (!mouseOpen || mouseLost)
        return false;
    std::memcpy(buttons, mouse.buttons, kMouseDeviceButtons);
    return true;
}

void FakeInputBackend::MoveMouse(int32_t dx, int32_t dy)
{
    mouse.dx += dx;
    mouse.dy += dy;
}

}  // namespace host
