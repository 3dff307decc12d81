#include "entity/components/AnimationCalls.h"

#include "entity/components/AnimationComponent.h"
#include "entity/core/Entity.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "story/CharacterAnimationBinding.h"

namespace animation_calls {

constexpr uint32_t kNotScheduledFlag = 0x1000;

AnimationComponent* AnimationAt(void* const* slot)
{
    return static_cast<AnimationComponent*>(static_cast<Component*>(*slot));
}

bool Runs(const AnimationComponent& component)
{
    const Entity* entity = component.GetEntity();
    const CharacterAnimationBinding* binding = component.GetBinding();
    return entity != nullptr && binding != nullptr && (binding->flags & CharacterAnimationBinding::kFlagDisabled) == 0 &&
           !entity->IsBeingRemoved();
}

}  // namespace animation_calls

using namespace animation_calls;

void AnimationTimelineEventCall::RunOne(void* const* slot)
{
    AnimationComponent* component = AnimationAt(slot);
    if (Runs(*component) && component->IsTimelineEventTargetSet()) {
        component->GetTimelinePlayer().DispatchEvents();
    }
}

void AnimationTimelineStepCall::RunOne(void* const* slot)
{
    AnimationComponent* component = AnimationAt(slot);
    const DeltaTimer scaled = ScaledFor(*component);
    if (component->GetBinding() == nullptr ||
        (component->GetBinding()->flags & CharacterAnimationBinding::kFlagDisabled) != 0) {
        return;
    }
    if (component->GetEntity() != nullptr && !component->GetEntity()->IsBeingRemoved()) {
        component->GetTimelinePlayer().Step(scaled.DeltaSeconds());
    }
}

void AnimationUpdateCall::RunOne(void* const* slot)
{
    AnimationComponent* component = AnimationAt(slot);
    Entity* entity = component->GetEntity();
    if (entity == nullptr) {
        return;
    }
    bool answer = component->Update(ScaledFor(*component));
    if (answer) {
        PhysicsCharacter* physics = component->GetBinding() != nullptr ? component->GetBinding()->GetPhysicsCharacter() : nullptr;
        answer = g_characterPhysicsScheduler != nullptr && g_characterPhysicsScheduler->ScheduleCharacter(physics);
    }
    if (answer) {
        entity->ClearFlags(kNotScheduledFlag);
    } else {
        entity->SetFlags(kNotScheduledFlag);
    }
}

void AnimationPositionSyncCall::RunOne(void* const* slot)
{
    AnimationAt(slot)->SyncPhysicsPosition();
}
