#include "game/services/ActionMotion.h"

#include "game/services/ActionMotionWorld.h"
#include "platform/core/DeltaTimer.h"

namespace {

ActionMotionWorld* g_actionMotionWorld = nullptr;

constexpr double kClockUnitsPerSecond = 300000.0;

}  // namespace

ActionMotionWorld* GetActionMotionWorld()
{
    return g_actionMotionWorld;
}

void SetActionMotionWorld(ActionMotionWorld* world)
{
    g_actionMotionWorld = world;
}

ActionMotionBase::~ActionMotionBase()
{
    if (m_listener != nullptr)
        m_listener->OnMotionDestroyed(this);
}

float ActionMotionBase::TickSeconds(const DeltaTimer& timer)
{
    return static_cast<float>(static_cast<double>(timer.delta) * timer.timeScale / kClockUnitsPerSecond);
}

void ActionMotionBase::Tick(const DeltaTimer& timer)
{
    if ((m_baseFlags & kSkipNextUpdate) != 0) {
        m_baseFlags &= ~kSkipNextUpdate;
        return;
    }
    Update(timer);
    ClearKeepTicking();
}

void ActionMotionBase::RunInitialAdvance(float seconds)
{
    DeltaTimer timer;
    timer.Start();
    const double units = static_cast<double>(seconds) * kClockUnitsPerSecond + 0.5;
    timer.delta = units > 0.0 ? static_cast<int64_t>(units) : 0;
    timer.rawDelta = timer.delta;
    timer.timeScale = 1.0;
    Tick(timer);
    m_baseFlags |= kSkipNextUpdate | kKeepTicking;
}

void ActionMotionBase::NotifyFinished()
{
    if (m_listener != nullptr)
        m_listener->OnMotionFinished(this);
}
