#include "platform/input/PlayStationPad.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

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

namespace {

TriggerEffectRequest Request(int32_t which, int32_t kind, std::initializer_list<uint8_t> parameters)
{
    TriggerEffectRequest request;
    request.targets = TriggerEffectRequest::TargetsOf(which);
    for (TriggerEffectPart* part : {&request.left, &request.right}) {
        part->kind = kind;
        std::copy(parameters.begin(), parameters.end(), part->parameters);
    }
    return request;
}

}  // namespace

void PlayStationPad::SendToDriver(const TriggerEffectRequest& request)
{
    // The pad driver takes the request here once it exists; a closed pad sends nothing.
    if (m_handle < 0)
        return;
    m_lastSent = request;
    ++m_sentCount;
}

void PlayStationPad::StoreTriggerEffect(const TriggerEffectRequest& request)
{
    if ((request.targets & kTriggerLeft) != 0) {
        m_stored.targets |= kTriggerLeft;
        m_stored.left = request.left;
    }
    if ((request.targets & kTriggerRight) != 0) {
        m_stored.targets |= kTriggerRight;
        m_stored.right = request.right;
    }
}

void PlayStationPad::SendTriggerEffect(const TriggerEffectRequest& request)
{
    if (m_outputEnabled)
        SendToDriver(request);
    StoreTriggerEffect(request);
}

void PlayStationPad::SetTriggerOff(int32_t which)
{
    m_effectBits &= static_cast<uint8_t>(~TriggerEffectRequest::TargetsOf(which));
    SendTriggerEffect(Request(which, kTriggerEffectOff, {}));
}

void PlayStationPad::SetTriggerFeedback(int32_t which, uint8_t strength, uint8_t position)
{
    m_effectBits &= static_cast<uint8_t>(~TriggerEffectRequest::TargetsOf(which));
    SendTriggerEffect(Request(which, kTriggerEffectFeedback,
                              {std::min<uint8_t>(position, 9), std::min<uint8_t>(strength, 8)}));
}

void PlayStationPad::SetTriggerWeapon(int32_t which, uint8_t strength, uint8_t start, uint8_t end)
{
    // The resistance starts at position 2 at the earliest and ends after it, at 8 at the latest.
    start = std::max<uint8_t>(std::min<uint8_t>(start, 7), 2);
    if (end <= start)
        end = static_cast<uint8_t>(start + 1);
    end = std::min<uint8_t>(end, 8);
    m_effectBits &= static_cast<uint8_t>(~TriggerEffectRequest::TargetsOf(which));
    SendTriggerEffect(Request(which, kTriggerEffectWeapon, {start, end, std::min<uint8_t>(strength, 8)}));
}

void PlayStationPad::SetTriggerVibration(int32_t which, uint8_t position, uint8_t amplitude, uint8_t frequency)
{
    position = std::min<uint8_t>(position, 9);
    amplitude = std::min<uint8_t>(amplitude, 8);
    const uint8_t targets = TriggerEffectRequest::TargetsOf(which);
    m_effectBits |= targets;
    for (int32_t side = 0; side < 2; ++side) {
        if ((targets & (1u << side)) != 0) {
            m_rememberedVibration[side][0] = position;
            m_rememberedVibration[side][1] = amplitude;
            m_rememberedVibration[side][2] = frequency;
        }
    }
    const TriggerEffectRequest request = Request(which, kTriggerEffectVibration, {position, amplitude, frequency});
    if (!m_triggerVibrationEnabled) {
        // Switched off: the trigger goes quiet and the request waits until it is switched on.
        SendTriggerEffect(Request(which, kTriggerEffectOff, {}));
        StoreTriggerEffect(request);
        return;
    }
    SendTriggerEffect(request);
}

void PlayStationPad::SetTriggerEffect(int32_t which, int32_t kind, uint8_t a, uint8_t b, uint8_t c)
{
    switch (kind) {
    case kTriggerEffectOff: SetTriggerOff(which); break;
    case kTriggerEffectFeedback: SetTriggerFeedback(which, a, b); break;
    case kTriggerEffectWeapon: SetTriggerWeapon(which, a, b, c); break;
    case kTriggerEffectVibration: SetTriggerVibration(which, a, b, c); break;
    default: break;
    }
}

void PlayStationPad::SetTriggerEffects(const uint8_t (&parameters)[8])
{
    SetTriggerEffect(0, parameters[0], parameters[1], parameters[2], parameters[3]);
    SetTriggerEffect(1, parameters[4], parameters[5], parameters[6], parameters[7]);
}

void PlayStationPad::SetTriggerVibrationEnabled(bool on)
{
    if (on == m_triggerVibrationEnabled)
        return;
    if (on) {
        m_triggerVibrationEnabled = true;
        for (int32_t side = 0; side < 2; ++side) {
            if ((m_effectBits & (1u << side)) != 0)
                SetTriggerVibration(side, m_rememberedVibration[side][0], m_rememberedVibration[side][1],
                                    m_rememberedVibration[side][2]);
        }
        return;
    }
    const uint8_t remembered = m_effectBits;
    for (int32_t side = 0; side < 2; ++side) {
        if ((remembered & (1u << side)) != 0)
            SendTriggerEffect(Request(side, kTriggerEffectOff, {}));
    }
    m_effectBits = remembered;
    m_triggerVibrationEnabled = false;
}

void PlayStationPad::SetOutputEnabled(bool on)
{
    if (on == m_outputEnabled)
        return;
    m_outputEnabled = on;
    if (on) {
        if (m_stored.targets != 0)
            SendToDriver(m_stored);
    } else {
        SendToDriver(Request(2, kTriggerEffectOff, {}));
    }
}
