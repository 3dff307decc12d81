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

    void UpdateEffectSets(DeltaTimer& timer);
    void UpdateFollowers(DeltaTimer& timer);
    void SweepKeptEffects(DeltaTimer& timer);

private:
    bool m_stepsRegistered = false;
};
