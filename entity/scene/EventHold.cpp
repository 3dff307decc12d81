#include "entity/scene/EventHold.h"

#include "platform/core/DeltaTimer.h"
#include "story/EventDirector.h"

EventHold* EventHold::Get()
{
    if (g_scriptSystem == nullptr) {
        return nullptr;
    }
    return dynamic_cast<EventHold*>(g_scriptSystem->GetOwnedSubManager(ScriptSystem::kBusyStateSlot));
}

int32_t EventHold::Evaluate() const
{
    uint32_t timeline = 0;
    if (g_eventDirector != nullptr && g_eventDirector->CurrentEventTimelineId(&timeline)) {
        return kHolding;
    }
    return (m_state == kReleasing || m_state == kHolding) ? kReleasing : kIdle;
}

void EventHold::SetHoldState(int32_t state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    m_releaseTimer = state == kReleasing ? kReleaseSeconds : 0.0f;
    m_hold = state == kReleasing || state == kHolding;
}

void EventHold::Step(float seconds)
{
    if (m_state == kOff) {
        return;
    }
    SetHoldState(Evaluate());
    if (m_state == kReleasing) {
        m_releaseTimer -= seconds;
        if (m_releaseTimer <= 0.0f) {
            m_releaseTimer = 0.0f;
            m_state = kIdle;
            m_hold = false;
        }
    }
}

void EventHold::FrameUpdate(DeltaTimer& timer)
{
    Step(static_cast<float>(timer.DeltaSeconds()));
}
