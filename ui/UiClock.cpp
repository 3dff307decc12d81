#include "ui/UiClock.h"

void UiClock::Advance(float frameSeconds)
{
    m_frameSeconds = frameSeconds > 0.0f ? frameSeconds : 0.0f;
    const float milliseconds = m_frameSeconds * 1000.0f + m_carry;
    const uint32_t whole = static_cast<uint32_t>(milliseconds);
    m_carry = milliseconds - static_cast<float>(whole);
    m_total += whole;
}
