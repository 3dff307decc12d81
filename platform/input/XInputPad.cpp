#include "platform/input/XInputPad.h"

#include "host/input/InputDevices.h"

#include <cstdio>

namespace {

float Axis(int16_t value)
{
    return value < 0 ? static_cast<float>(value) / 32768.0f : static_cast<float>(value) / 32767.0f;
}

void Stick(int16_t x, int16_t y, float deadZone, int8_t* outX, int8_t* outY)
{
    float fx = Axis(x);
    float fy = Axis(y);
    ApplyRadialDeadZone(&fx, &fy, deadZone);
    *outX = static_cast<int8_t>(fx * 100.0f);
    *outY = static_cast<int8_t>(fy * 100.0f);
}

}  // namespace

void XInputPad::Open(uint32_t user)
{
    m_user = user;
    std::snprintf(m_name, sizeof(m_name), "XInputController%u", user);
}

bool XInputPad::IsConnected()
{
    host::GamepadState state;
    return host::GetInputBackend().GetGamepadState(m_user, &state);
}

void XInputPad::SetVibration(float large, float small)
{
    host::GetInputBackend().SetGamepadVibration(m_user, static_cast<uint16_t>(large * 65535.0f),
                                                static_cast<uint16_t>(small * 65535.0f));
}

bool XInputPad::Read(PadInputState* out)
{
    host::GamepadState state;
    if (!host::GetInputBackend().GetGamepadState(m_user, &state))
        return false;
    Stick(state.thumbLX, state.thumbLY, leftDeadZone, &out->leftX, &out->leftY);
    Stick(state.thumbRX, state.thumbRY, rightDeadZone, &out->rightX, &out->rightY);
    out->leftTrigger = static_cast<uint8_t>(state.leftTrigger * 100 / 255);
    out->rightTrigger = static_cast<uint8_t>(state.rightTrigger * 100 / 255);

    static constexpr struct {
        uint16_t from;
        uint32_t to;
    } kMap[] = {
        {host::kGamepadDpadUp, kPadUp},       {host::kGamepadDpadDown, kPadDown},
        {host::kGamepadDpadLeft, kPadLeft},   {host::kGamepadDpadRight, kPadRight},
        {host::kGamepadY, kPadNorth},         {host::kGamepadA, kPadSouth},
        {host::kGamepadX, kPadWest},          {host::kGamepadB, kPadEast},
        {host::kGamepadLeftShoulder, kPadLeftShoulder}, {host::kGamepadLeftThumb, kPadLeftThumb},
        {host::kGamepadRightShoulder, kPadRightShoulder}, {host::kGamepadRightThumb, kPadRightThumb},
        {host::kGamepadBack, kPadBack},       {host::kGamepadStart, kPadStart},
    };
    uint32_t held = 0;
    for (const auto& entry : kMap) {
        if ((state.buttons & entry.from) != 0)
            held |= entry.to;
    }
    if (out->leftTrigger > triggerThreshold)
        held |= kPadLeftTrigger;
    if (out->rightTrigger > triggerThreshold)
        held |= kPadRightTrigger;
    ApplyPadButtons(held, out);
    return true;
}
