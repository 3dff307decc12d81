#include "entity/components/CharacterCalls.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/core/Entity.h"

namespace {

Component* SlotComponent(void* const* slot)
{
    return static_cast<Component*>(*slot);
}

}  // namespace

DeltaTimer TimedComponentCall::ScaledFor(const Component& component) const
{
    DeltaTimer timer = m_timer;
    if (const Entity* entity = component.GetEntity()) {
        entity->GetTimeScale(timer);
    }
    return timer;
}

void CharacterBodySyncCall::RunOne(void* const* slot)
{
    auto* body = static_cast<CharacterBodyComponent*>(SlotComponent(slot));
    body->SyncFromEntity(ScaledFor(*body));
}

void CharacterBodyPrePhysicsCall::RunOne(void* const* slot)
{
    auto* body = static_cast<CharacterBodyComponent*>(SlotComponent(slot));
    DeltaTimer unscaled = PhaseTimer();
    unscaled.timeScale = 1.0;
    body->PrePhysicsUpdate(ScaledFor(*body), unscaled);
}

void CharacterBodyPostPhysicsCall::RunOne(void* const* slot)
{
    auto* body = static_cast<CharacterBodyComponent*>(SlotComponent(slot));
    body->PostPhysicsUpdate(ScaledFor(*body));
}
