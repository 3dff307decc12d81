#include "entity/core/EffectComponentManager.h"

#include "entity/core/ComponentMask.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"

namespace effect_manager {

template <void (EffectComponentManager::*Step)(DeltaTimer&)>
void RunEffectStep(void* manager, DeltaTimer& timer)
{
    (static_cast<EffectComponentManager*>(manager)->*Step)(timer);
}

template <void (EffectComponent::*Phase)()>
void ForEachEffectComponent(const ComponentList& list)
{
    for (uint64_t i = 0; i < list.Size(); ++i) {
        (static_cast<EffectComponent*>(list[i])->*Phase)();
    }
}

}  // namespace effect_manager

EffectComponentManager::~EffectComponentManager()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep2);
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep3);
    }
}

bool EffectComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate sets;
    sets.BindObjectFunction(this, &effect_manager::RunEffectStep<&EffectComponentManager::UpdateEffectSets>);
    FrameDelegate followers;
    followers.BindObjectFunction(this, &effect_manager::RunEffectStep<&EffectComponentManager::UpdateFollowers>);
    FrameDelegate kept;
    kept.BindObjectFunction(this, &effect_manager::RunEffectStep<&EffectComponentManager::SweepKeptEffects>);
    RegisterFrameStep(FrameStep::kEffectComponentManagerStep1, sets);
    RegisterFrameStep(FrameStep::kEffectComponentManagerStep2, followers);
    RegisterFrameStep(FrameStep::kEffectComponentManagerStep3, kept);
    m_stepsRegistered = true;
    return true;
}

void EffectComponentManager::Release()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep2);
        UnregisterFrameStep(FrameStep::kEffectComponentManagerStep3);
        m_stepsRegistered = false;
    }
    PooledComponentManager::Release();
}

void EffectComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                   const OriginRows& rows)
{
    static constexpr uint32_t kCategories[] = {1, 2, 3, 7, 8, 9};
    const uint32_t kind = OriginKind(request.originId);
    bool needed = kind == 6 || kind == 7;
    for (uint32_t category : kCategories) {
        needed = needed || rows.OriginRow(category) != nullptr;
    }
    if (needed) {
        mask.Set(g_componentTypeIndex<EffectComponent>);
    }
    if (mask.Test(g_componentTypeIndex<EffectComponent>)) {
        mask.Set(g_componentTypeIndex<FadeComponent>);
    }
}

void EffectComponentManager::UpdateEffectSets(DeltaTimer& timer)
{
    (void)timer;
    effect_manager::ForEachEffectComponent<&EffectComponent::UpdateEffectSetsPhase>(GetLiveList());
}

void EffectComponentManager::UpdateFollowers(DeltaTimer& timer)
{
    (void)timer;
    effect_manager::ForEachEffectComponent<&EffectComponent::UpdateFollowersPhase>(GetLiveList());
}

void EffectComponentManager::SweepKeptEffects(DeltaTimer& timer)
{
    (void)timer;
    effect_manager::ForEachEffectComponent<&EffectComponent::SweepKeptEffectsPhase>(GetLiveList());
}
