#include "entity/components/CharacterCalls.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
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

void CharacterGroundProbeCall::RunOne(void* const* slot)
{
    auto* character = static_cast<CharacterComponent*>(SlotComponent(slot));
    character->ProbeGround(static_cast<float>(ScaledFor(*character).DeltaSeconds()));
}

void CharacterFootContactCall::RunOne(void* const* slot)
{
    auto* character = static_cast<CharacterComponent*>(SlotComponent(slot));
    character->TrackFootContacts(static_cast<float>(ScaledFor(*character).DeltaSeconds()));
}

void CharacterOverlapCall::RunOne(void* const* slot)
{
    static_cast<CharacterComponent*>(SlotComponent(slot))->QueryVolumeContacts();
}

void CharacterRayCheckCall::RunOne(void* const* slot)
{
    static_cast<CharacterComponent*>(SlotComponent(slot))->ComputePushOut();
}
