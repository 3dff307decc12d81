#include "gameplay/TargetingState.h"

#include "game/services/TargetPoint.h"
#include "platform/core/RefCountedObject.h"

void TargetingState::SeedTargets(TargetPoint* point)
{
    for (TargetPoint*& target : m_targets) {
        AssignCounted(target, point);
    }
    ++m_evaluations;
}

void TargetingState::SetPrevious(TargetPoint* point)
{
    AssignCounted(m_previous, point);
}

void TargetingState::Shutdown()
{
    for (TargetPoint*& target : m_targets) {
        AssignCounted(target, static_cast<TargetPoint*>(nullptr));
    }
    AssignCounted(m_previous, static_cast<TargetPoint*>(nullptr));
}
