#pragma once
// EffectComponentManager: the manager of the effect components (type 6; pool of 2048, growth
// 128). Its three frame steps walk the live list in frame order: the effect-set sweep and
// visibility, the follower update and the sweep of kept effects. Main thread.
#include "entity/core/EffectComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;

class EffectComponentManager final : public PooledComponentManager<EffectComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~EffectComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // An entity defined by a row of category 1, 2, 3, 7, 8 or 9, or one of origin kind 6 or 7,
    // needs an effect component, and with it a fade component.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    void UpdateEffectSets(DeltaTimer& timer);
    void UpdateFollowers(DeltaTimer& timer);
    void SweepKeptEffects(DeltaTimer& timer);

private:
    bool m_stepsRegistered = false;
};
