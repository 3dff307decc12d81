#pragma once
// EventTimelineCameraMode: the camera mode that event timelines drive: a flag word and four view
// parameters written by the timeline's camera clips and read through the camera-mode queries.
// Owned by the camera's mode stack; main thread only.
#include <cstdint>

#include "gameplay/CameraMode.h"

class EventTimelineCameraMode : public CameraMode {
public:
    static constexpr uint32_t kViewOverride = 0x2;
    static constexpr uint32_t kViewHeld = 0x4;
    static constexpr uint32_t kViewReleased = 0x8;

    bool HasViewOverride() const override { return (m_flags & kViewOverride) != 0; }
    float GetViewParameter(uint32_t index) const override { return index < 4 ? m_viewParameters[index] : 0.0f; }
    // Held while the hold bit is set and the release bit is not.
    bool IsViewHeld() const override { return (m_flags & (kViewHeld | kViewReleased)) == kViewHeld; }

    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetViewParameter(uint32_t index, float value)
    {
        if (index < 4) {
            m_viewParameters[index] = value;
        }
    }

private:
    uint32_t m_flags = 0;
    float m_viewParameters[4] = {};
};
