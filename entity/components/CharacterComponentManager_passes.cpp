// The character manager's twelve per-frame passes and their frame steps.
#include "entity/components/CharacterCalls.h"
#include "entity/components/CharacterComponentManagers.h"
#include "entity/core/Entity.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/BattleParameters.h"
#include "platform/core/DeltaTimer.h"

namespace character_passes {

// Time-scale slot the battle parameters drive.
constexpr uint32_t kBattleTimeScaleSlot = 2;

// The character's frame time: the phase's, scaled by the entity's time scale.
float CharacterFrameSeconds(const CharacterComponent& character, const DeltaTimer& phaseTimer)
{
    DeltaTimer timer = phaseTimer;
    if (const Entity* entity = character.GetEntity()) {
        entity->GetTimeScale(timer);
    }
    return static_cast<float>(timer.DeltaSeconds());
}

template <void (CharacterComponentManager::*Pass)(DeltaTimer&)>
void RunCharacterPass(void* manager, DeltaTimer& timer)
{
    (static_cast<CharacterComponentManager*>(manager)->*Pass)(timer);
}

// Main-thread passes are called with their manager; job passes are job bodies on the manager.
template <void (CharacterComponentManager::*Pass)(DeltaTimer&)>
void AttachCharacterPass(CharacterComponentManager* manager, FrameStep step, bool mainThread)
{
    FrameDelegate delegate;
    if (mainThread) {
        delegate.BindObjectFunction(manager, &RunCharacterPass<Pass>);
    } else {
        delegate.BindMember<CharacterComponentManager, Pass>(manager);
    }
    RegisterFrameStep(step, delegate);
}

// Runs `step` on every live character in list order.
template <class Step>
void ForEachLiveCharacter(CharacterComponentManager& manager, Step step)
{
    for (uint64_t i = 0; i < manager.GetLiveList().Size(); ++i) {
        step(*manager.GetLive(i));
    }
}

constexpr FrameStep kCharacterPassSteps[] = {
    FrameStep::kCharacterComponentManagerStep12, FrameStep::kCharacterComponentManagerStep1,
    FrameStep::kCharacterComponentManagerStep2,  FrameStep::kCharacterComponentManagerStep3,
    FrameStep::kCharacterComponentManagerStep5,  FrameStep::kCharacterComponentManagerStep6,
    FrameStep::kCharacterComponentManagerStep7,  FrameStep::kCharacterComponentManagerStep8,
    FrameStep::kCharacterComponentManagerStep9,  FrameStep::kCharacterComponentManagerStep10,
    FrameStep::kCharacterComponentManagerStep11, FrameStep::kCharacterComponentManagerStep4,
};

}  // namespace character_passes

using namespace character_passes;

void CharacterComponentManager::RegisterFrameSteps()
{
    using M = CharacterComponentManager;
    constexpr bool kMain = true;
    constexpr bool kJob = false;
    AttachCharacterPass<&M::PushSmallObjectsPass>(this, FrameStep::kCharacterComponentManagerStep12, kJob);
    AttachCharacterPass<&M::BeginFramePass>(this, FrameStep::kCharacterComponentManagerStep1, kMain);
    AttachCharacterPass<&M::BattleParametersPass>(this, FrameStep::kCharacterComponentManagerStep2, kMain);
    AttachCharacterPass<&M::DeferredRequestsPass>(this, FrameStep::kCharacterComponentManagerStep3, kMain);
    AttachCharacterPass<&M::VolumeContactsPass>(this, FrameStep::kCharacterComponentManagerStep5, kJob);
    AttachCharacterPass<&M::PushOutPass>(this, FrameStep::kCharacterComponentManagerStep6, kMain);
    AttachCharacterPass<&M::AirAndVerticalMotionPass>(this, FrameStep::kCharacterComponentManagerStep7, kMain);
    AttachCharacterPass<&M::GroundStatePass>(this, FrameStep::kCharacterComponentManagerStep8, kMain);
    AttachCharacterPass<&M::ReactionsAndSurfacePass>(this, FrameStep::kCharacterComponentManagerStep9, kJob);
    AttachCharacterPass<&M::FootContactTrackingPass>(this, FrameStep::kCharacterComponentManagerStep10, kJob);
    AttachCharacterPass<&M::FootContactEffectsPass>(this, FrameStep::kCharacterComponentManagerStep11, kJob);
    AttachCharacterPass<&M::GroundProbePass>(this, FrameStep::kCharacterComponentManagerStep4, kJob);
    m_stepsRegistered = true;
}

void CharacterComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    for (FrameStep step : kCharacterPassSteps) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
    m_stepsRegistered = false;
}

void CharacterComponentManager::PushSmallObjectsPass(DeltaTimer&)
{
    ForEachLiveCharacter(*this, [](CharacterComponent& character) {
        if (!character.IsSuspended() && (character.flags & CharacterComponent::kPushesSmallObjects) != 0) {
            character.PushSmallObjects();
        }
    });
}

void CharacterComponentManager::BeginFramePass(DeltaTimer& timer)
{
    ForEachLiveCharacter(*this, [&timer](CharacterComponent& character) {
        character.BeginFrame(CharacterFrameSeconds(character, timer));
    });
}

void CharacterComponentManager::BattleParametersPass(DeltaTimer&)
{
    ForEachLiveCharacter(*this, [](CharacterComponent& character) {
        BattleParameters* parameters = character.battleParameters;
        Entity* entity = character.GetEntity();
        if (parameters != nullptr && entity != nullptr && !character.IsSuspended()) {
            // The status-effect step of the battle parameters runs around this once they have one.
            entity->SetTimeScale(kBattleTimeScaleSlot, parameters->GetTimeScale());
        }
    });
}

void CharacterComponentManager::DeferredRequestsPass(DeltaTimer& timer)
{
    ForEachLiveCharacter(*this, [&timer](CharacterComponent& character) {
        character.UpdateDeferredRequests(CharacterFrameSeconds(character, timer));
    });
}

void CharacterComponentManager::VolumeContactsPass(DeltaTimer&)
{
    DispatchPostedCall<CharacterOverlapCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size());
}

void CharacterComponentManager::PushOutPass(DeltaTimer&)
{
    DispatchPostedCall<CharacterRayCheckCall>(reinterpret_cast<void* const*>(GetLiveList().Data()), GetLiveList().Size());
    ForEachLiveCharacter(*this, [](CharacterComponent& character) { character.ApplyPushOut(); });
}

void CharacterComponentManager::AirAndVerticalMotionPass(DeltaTimer& timer)
{
    ForEachLiveCharacter(*this, [&timer](CharacterComponent& character) {
        character.UpdateAirAndVerticalMotion(CharacterFrameSeconds(character, timer));
    });
}

void CharacterComponentManager::GroundStatePass(DeltaTimer&)
{
    ForEachLiveCharacter(*this, [](CharacterComponent& character) {
        if (!character.IsSuspended()) {
            character.UpdatePostPhysicsGroundState();
        }
    });
}

void CharacterComponentManager::ReactionsAndSurfacePass(DeltaTimer& timer)
{
    ForEachLiveCharacter(*this, [&timer](CharacterComponent& character) {
        if (!character.IsSuspended()) {
            character.UpdateReactionsAndSurface(CharacterFrameSeconds(character, timer));
        }
    });
}

void CharacterComponentManager::FootContactTrackingPass(DeltaTimer& timer)
{
    DispatchPostedCall<CharacterFootContactCall>(reinterpret_cast<void* const*>(GetLiveList().Data()),
                                                 GetLiveList().Size(), timer);
}

void CharacterComponentManager::FootContactEffectsPass(DeltaTimer&)
{
    ForEachLiveCharacter(*this, [](CharacterComponent& character) { character.UpdateFootContacts(); });
}

void CharacterComponentManager::GroundProbePass(DeltaTimer& timer)
{
    DispatchPostedCall<CharacterGroundProbeCall>(reinterpret_cast<void* const*>(GetLiveList().Data()),
                                                 GetLiveList().Size(), timer);
}
