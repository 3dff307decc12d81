#pragma once
// UiClock: the UI's running time in milliseconds and the length of the current frame. The input
// actions take "now" and the frame length from it. Advanced once per input frame by the UI
// start-up's input hook. Main thread only.
#include <cstdint>

class UiClock {
public:
    void Advance(float frameSeconds);

    uint32_t TotalMilliseconds() const { return m_total; }
    float FrameSeconds() const { return m_frameSeconds; }
    uint32_t FrameMilliseconds() const { return static_cast<uint32_t>(m_frameSeconds * 1000.0f); }

private:
    uint32_t m_total = 0;
    float m_frameSeconds = 0.0f;
    float m_carry = 0.0f;  // milliseconds below one, kept for the next frame
};
