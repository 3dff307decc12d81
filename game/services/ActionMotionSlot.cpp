#include "game/services/ActionMotionSlot.h"

#include "game/services/LaunchMotion.h"
#include "game/services/LeapMotion.h"
#include "game/services/PushMotion.h"

static_assert(ActionMotionSlot::kFits<PushMotion>, "a push motion must fit the inline storage");
static_assert(ActionMotionSlot::kFits<LeapMotion>, "a leap motion must fit the inline storage");
static_assert(ActionMotionSlot::kFits<LaunchMotion>, "a launch motion must fit the inline storage");

ActionMotion* ActionMotionSlot::Replace(const ActionMotionDescription& description)
{
    if (m_current != nullptr) {
        m_current->Finish();
        Destroy();
    }
    switch (description.kind) {
    case ActionMotionDescription::kPush:
        return Emplace<PushMotion>(description);
    case ActionMotionDescription::kLeap:
        return Emplace<LeapMotion>(description);
    default:
        return nullptr;
    }
}

void ActionMotionSlot::Destroy()
{
    if (m_current == nullptr)
        return;
    ActionMotion* motion = m_current;
    m_current = nullptr;
    motion->~ActionMotion();
}

bool ActionMotionSlot::Tick(const DeltaTimer& timer)
{
    if (m_current == nullptr)
        return false;
    if (m_current->IsActive() || m_current->KeepTicking()) {
        m_current->Tick(timer);
        return true;
    }
    Destroy();
    return false;
}

void ActionMotionSlot::OnStateChanged()
{
    if (m_current != nullptr)
        m_current->Finish();
}
