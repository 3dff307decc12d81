#include "platform/input/PadManager.h"

#include "platform/input/ActiveGameWindow.h"

#include <algorithm>
#include <iterator>

PadManager::PadManager()
{
    std::fill(std::begin(m_repeatTimers), std::end(m_repeatTimers), kRepeatDelay);
}

bool PadManager::OpenPads()
{
    for (uint32_t user = 0; user < 4; ++user) {
        m_xinput[user].Open(user);
        m_pads[user] = &m_xinput[user];
    }
    for (int32_t j = 0; j < 4; ++j) {
        if (!m_playStation[j].Open(j + 1, j)) {
            ClosePads();
            return false;
        }
        m_pads[4 + j] = &m_playStation[j];
    }
    return true;
}

void PadManager::ClosePads()
{
    for (int32_t i = kPadCount - 1; i >= 0; --i) {
        if (m_pads[i] != nullptr)
            m_pads[i]->Close();
        m_pads[i] = nullptr;
    }
    m_active = nullptr;
}

void PadManager::ReleaseButtons()
{
    m_input.released |= m_input.held;
    m_input.held = 0;
    m_input.repeated = 0;
}

void PadManager::ClearState()
{
    const uint32_t held = m_input.held;
    m_input.Clear();
    m_input.held = held;
}

void PadManager::SetVibration(float large, float small)
{
    if (m_active != nullptr && m_active->IsConnected())
        m_active->SetVibration(large, small);
}

void PadManager::SetTriggerEffects(const uint8_t (&parameters)[8])
{
    if (m_active != nullptr && m_active->IsConnected())
        m_active->SetTriggerEffects(parameters);
}

int32_t PadManager::CountConnectedPads()
{
    int32_t count = 0;
    for (Pad* pad : m_pads) {
        if (pad != nullptr && pad->IsConnected())
            ++count;
    }
    return count;
}

void PadManager::ChooseActivePad()
{
    for (Pad* pad : m_pads) {
        if (pad != nullptr && !pad->IsConnected())
            pad->Reset();
    }
    m_lastCount = CountConnectedPads();
    if (m_lastCount <= 0) {
        m_active = nullptr;
        m_state = kStateNoPad;
        return;
    }
    if (m_active == nullptr || !m_active->IsConnected()) {
        m_active = nullptr;
        for (Pad* pad : m_pads) {
            if (pad != nullptr && pad->IsConnected()) {
                m_active = pad;
                pad->SetOutputEnabled(padOutput);
                break;
            }
        }
    }
    m_state = kStateReading;
}

void PadManager::ReadActivePad(float milliseconds)
{
    if (m_active == nullptr || !m_active->IsConnected()) {
        ReleaseButtons();
        return;
    }
    if (!m_active->Read(&m_input)) {
        ReleaseButtons();
        m_active = nullptr;
        m_state = kStateStart;
        return;
    }
    for (uint32_t bit = 0; bit < kPadButtonCount; ++bit) {
        if ((m_input.held & (1u << bit)) != 0) {
            m_repeatTimers[bit] -= milliseconds;
            if (m_repeatTimers[bit] < 0.0f) {
                m_repeatTimers[bit] = kRepeatInterval;
                m_input.repeated |= 1u << bit;
            }
        } else {
            m_repeatTimers[bit] = kRepeatDelay;
        }
    }
}

void PadManager::Update(float milliseconds, PadInputState* out, bool backgroundInput)
{
    // The edges of a frame start empty; the held set carries the last frame's buttons.
    m_input.pressed = m_input.released = m_input.repeated = 0;
    if (!backgroundInput && ActiveGameWindow() != window) {
        inactive = true;
        ReleaseButtons();
        *out = m_input;
        if (m_active != nullptr)
            m_active->SetOutputEnabled(false);
        return;
    }
    if (inactive) {
        if (m_active != nullptr)
            m_active->SetOutputEnabled(padOutput);
        inactive = false;
    }
    switch (m_state) {
    case kStateStart:
        m_wait = kStartWait;
        m_input.Clear();
        m_state = kStateWaiting;
        [[fallthrough]];
    case kStateWaiting: {
        m_wait -= milliseconds;
        if (m_wait > 0.0f)
            break;
        const int32_t count = CountConnectedPads();
        if (count == m_lastCount)
            m_state = count != 0 ? kStateReading : kStateNoPad;
        else
            ChooseActivePad();
        break;
    }
    case kStateReading:
        ReadActivePad(milliseconds);
        break;
    case kStateNoPad:
        if (CountConnectedPads() != m_lastCount)
            m_state = kStateReset;
        break;
    case kStateReset:
        ReleaseButtons();
        m_state = kStateStart;
        break;
    default:
        break;
    }
    *out = m_input;
}
