#pragma once
// EventHold: the script system's hold on events: while scripts ask for it (request flag 22) it
// holds events back as long as an event, the player's event runner or a watched script is busy,
// and lets them go two seconds after the last reason ends. States: 0 off, 1 idle, 2 releasing,
// 3 holding. Sub-manager 4 of the ScriptSystem; reached through EventHold::Get. Main thread only.
#include <cstdint>

#include "story/ScriptSystem.h"

class EventHold final : public ScriptSubManager {
public:
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kReleasing = 2;
    static constexpr int32_t kHolding = 3;
    static constexpr float kReleaseSeconds = 2.0f;

    static EventHold* Get();

    // The state the hold should be in now, from what is busy.
    int32_t Evaluate() const;
    // Enters a state: nothing when unchanged; the release timer runs only while releasing.
    void SetHoldState(int32_t state);
    // Follows the busy reasons and counts the release down (nothing while off).
    void Step(float seconds);

    int32_t GetState() const { return m_state; }
    bool IsHolding() const { return m_hold; }
    float GetReleaseTimer() const { return m_releaseTimer; }

    void FrameUpdate(DeltaTimer& timer) override;

private:
    int32_t m_state = kOff;
    float m_releaseTimer = 0.0f;
    bool m_hold = false;
};
