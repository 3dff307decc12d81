#include "platform/input/PlayStationPad.h"

#include <cstdio>

bool PlayStationPad::Open(int32_t user, int32_t index)
{
    m_handle = user;
    std::snprintf(m_name, sizeof(m_name), "DualSenseController%d", index);
    m_deviceClass = 0;  // no driver answers the device class yet
    m_vibrationMode = m_deviceClass == 2 ? 1 : 2;
    return true;
}

void PlayStationPad::Close()
{
    m_handle = -1;
    m_deviceClass = 0;
}

void PlayStationPad::Reset()
{
    Pad::Reset();
    m_lastConnectionCount = 0;
}

bool PlayStationPad::SetVibrationModeIndex(uint32_t index)
{
    m_vibrationMode = static_cast<uint8_t>(index + 1);
    return true;
}

bool PlayStationPad::Read(PadInputState*)
{
    return false;
}

int32_t PlayStationPad::GetDeviceKind() const
{
    return m_deviceClass == 1 ? kPadKindDualShock4 : m_deviceClass == 2 ? kPadKindDualSense : kPadKindNone;
}
