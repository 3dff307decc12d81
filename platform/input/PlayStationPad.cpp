#include "platform/input/PlayStationPad.h"

#include "platform/core/Result.h"
#include "platform/pad/PadDriver.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

// A driver call that failed is reported and leaves the pad as it was.
bool DriverCall(const char* what, int32_t result)
{
    if (result >= 0)
        return true;
    ReportResultFormat("PlayStationPad", nullptr, result, kLevelError, "%s", what);
    return false;
}

// A stick byte (0 left or up, 128 centre, 255 right or down) as -1..1.
float StickAxis(uint8_t value)
{
    const float centred = static_cast<float>(value) - 128.0f;
    return value >= 128 ? centred / 127.0f : centred / 128.0f;
}

void Stick(uint8_t x, uint8_t y, float deadZone, int8_t* outX, int8_t* outY)
{
    float fx = StickAxis(x);
    float fy = -StickAxis(y);  // up is positive
    ApplyRadialDeadZone(&fx, &fy, deadZone);
    *outX = static_cast<int8_t>(fx * 100.0f);
    *outY = static_cast<int8_t>(fy * 100.0f);
}

constexpr struct {
    uint32_t from;
    uint32_t to;
} kButtonMap[] = {
    {kPadButtonUp, kPadUp},          {kPadButtonDown, kPadDown},        {kPadButtonLeft, kPadLeft},
    {kPadButtonRight, kPadRight},    {kPadButtonNorth, kPadNorth},      {kPadButtonSouth, kPadSouth},
    {kPadButtonWest, kPadWest},      {kPadButtonEast, kPadEast},        {kPadButtonL1, kPadLeftShoulder},
    {kPadButtonL2, kPadLeftTrigger}, {kPadButtonL3, kPadLeftThumb},     {kPadButtonR1, kPadRightShoulder},
    {kPadButtonR2, kPadRightTrigger}, {kPadButtonR3, kPadRightThumb},   {kPadButtonOptions, kPadStart},
};

}  // namespace

bool PlayStationPad::Open(int32_t user, int32_t index)
{
    if (m_driver == nullptr)
        m_driver = &PadDriver::Instance();
    const int32_t handle = m_driver->OpenUser(user, 0, 0);
    if (!DriverCall("OpenUser", handle))
        return false;
    m_handle = handle;
    std::snprintf(m_name, sizeof(m_name), "DualSenseController%d", index);
    RefreshDeviceClass();
    m_vibrationMode = m_deviceClass == 2 ? 1 : 2;
    return true;
}

void PlayStationPad::Close()
{
    if (m_handle >= 0 && m_driver != nullptr)
        DriverCall("Close", m_driver->Close(m_handle));
    m_handle = -1;
    m_deviceClass = 0;
}

void PlayStationPad::Reset()
{
    Pad::Reset();
    m_lastConnectionCount = 0;
}

bool PlayStationPad::IsConnected()
{
    return m_handle >= 0 && m_driver->ReadState(m_handle, &m_state) == 0 && m_state.connected != 0;
}

void PlayStationPad::SetVibration(float large, float small)
{
    // DualSense pads get their haptics from the sound engine's audio path instead.
    if (m_vibrationMode != 2 || m_handle < 0)
        return;
    const uint8_t motors[2] = {static_cast<uint8_t>(large * 255.0f), static_cast<uint8_t>(small * 255.0f)};
    DriverCall("SetVibration", m_driver->SetVibration(m_handle, motors));
}

void PlayStationPad::ApplyVibrationMode(uint8_t mode)
{
    if (mode == m_vibrationMode)
        return;
    if (m_handle >= 0 && !DriverCall("SetVibrationMode", m_driver->SetVibrationMode(m_handle, mode)))
        return;
    m_vibrationMode = mode;
}

bool PlayStationPad::SetVibrationModeIndex(uint32_t index)
{
    ApplyVibrationMode(static_cast<uint8_t>(index + 1));
    return true;
}

bool PlayStationPad::Read(PadInputState* out)
{
    if (m_handle < 0 || m_driver->ReadState(m_handle, &m_state) != 0)
        return false;
    const bool counts = m_state.connected != 0 && (m_state.buttons & 0x80000000u) == 0;
    uint32_t held = 0;
    if (counts) {
        for (const auto& entry : kButtonMap)
            if ((m_state.buttons & entry.from) != 0)
                held |= entry.to;
        if ((m_state.buttons & kPadButtonTouchClick) != 0)
            held |= m_state.touchCount >= 2 ? kPadTwoFingerClick : kPadBack;
    }
    ApplyPadButtons(held, out);
    if (!counts) {
        out->leftX = out->leftY = out->rightX = out->rightY = 0;
        out->leftTrigger = out->rightTrigger = 0;
        out->touches[0] = TouchPoint();
        out->touches[1] = TouchPoint();
        return true;
    }
    if (m_state.connectionCount != m_lastConnectionCount) {
        OnConnected();
        m_lastConnectionCount = m_state.connectionCount;
    }
    Stick(m_state.leftX, m_state.leftY, leftDeadZone, &out->leftX, &out->leftY);
    Stick(m_state.rightX, m_state.rightY, rightDeadZone, &out->rightX, &out->rightY);
    out->leftTrigger = static_cast<uint8_t>(m_state.l2 * 100 / 255);
    out->rightTrigger = static_cast<uint8_t>(m_state.r2 * 100 / 255);

    // Each finger keeps its place; a new finger takes the first place whose finger is gone.
    bool kept[2] = {false, false};
    const uint8_t touches = std::min<uint8_t>(m_state.touchCount, 2);
    int32_t placeOf[2] = {-1, -1};
    for (uint8_t t = 0; t < touches; ++t)
        for (int32_t place = 0; place < 2; ++place)
            if (placeOf[t] < 0 && !kept[place] && out->touches[place].finger == m_state.touches[t].fingerId) {
                placeOf[t] = place;
                kept[place] = true;
            }
    for (uint8_t t = 0; t < touches; ++t) {
        const bool same = placeOf[t] >= 0;
        for (int32_t place = 0; place < 2 && placeOf[t] < 0; ++place)
            if (!kept[place]) {
                placeOf[t] = place;
                kept[place] = true;
            }
        TouchPoint& point = out->touches[placeOf[t]];
        const float x = static_cast<float>(m_state.touches[t].x) / static_cast<float>(touchWidth);
        const float y = static_cast<float>(m_state.touches[t].y) / static_cast<float>(touchHeight);
        point.dx = same ? x - point.x : 0.0f;
        point.dy = same ? y - point.y : 0.0f;
        point.x = x;
        point.y = y;
        point.finger = m_state.touches[t].fingerId;
    }
    for (int32_t place = 0; place < 2; ++place)
        if (!kept[place])
            out->touches[place] = TouchPoint();
    return true;
}

int32_t PlayStationPad::GetDeviceKind() const
{
    return m_deviceClass == 1 ? kPadKindDualShock4 : m_deviceClass == 2 ? kPadKindDualSense : kPadKindNone;
}

void PlayStationPad::OnConnected()
{
    ReadControllerInformation();
    RefreshDeviceClass();
    m_vibrationMode = 0;
    ApplyVibrationMode(m_deviceClass == 2 ? 1 : 2);
    SetTriggerOff(2);
}

void PlayStationPad::ReadControllerInformation()
{
    PadControllerInformation information;
    if (m_handle < 0 || m_driver->GetControllerInformation(m_handle, &information) != 0) {
        leftDeadZone = rightDeadZone = kDefaultDeadZone;
        touchWidth = kDefaultTouchWidth;
        touchHeight = kDefaultTouchHeight;
        return;
    }
    leftDeadZone = std::clamp(static_cast<float>(information.leftDeadZone) / 128.0f, 0.0f, 1.0f);
    rightDeadZone = std::clamp(static_cast<float>(information.rightDeadZone) / 128.0f, 0.0f, 1.0f);
    touchWidth = information.touchPadWidth != 0 ? information.touchPadWidth : 1920;
    touchHeight = information.touchPadHeight != 0 ? information.touchPadHeight : 942;
}

void PlayStationPad::RefreshDeviceClass()
{
    if (m_handle < 0)
        return;
    int32_t deviceClass = 0;
    if (DriverCall("GetDeviceClass", m_driver->GetDeviceClass(m_handle, &deviceClass)))
        m_deviceClass = deviceClass;
    const int32_t outdated = m_driver->IsFirmwareOutdated(m_handle);
    m_firmwareOutdated = outdated == 1 ? 1 : 0;
    if (outdated < 0 && outdated != kPadErrorNoDevice)
        DriverCall("IsFirmwareOutdated", outdated);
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
    // A closed pad sends nothing.
    if (m_handle < 0)
        return;
    m_lastSent = request;
    ++m_sentCount;
    DriverCall("SetTriggerEffect", m_driver->SetTriggerEffect(m_handle, &request));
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
