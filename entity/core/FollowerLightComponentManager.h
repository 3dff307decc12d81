#pragma once
// FollowerLightComponentManager: the manager of the follower light components (type 47). Player-
// side characters (a character row whose column 1 is 1) get one. From its Initialize to its
// Release its frame step runs every component's sequence with the frame time scaled by its
// owner's time scale. Main thread.
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;

class FollowerLightComponentManager final : public PooledComponentManager<FollowerLightComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~FollowerLightComponentManager() override { UnregisterStep(); }

    bool Initialize() override;
    void Release() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // The frame step.
    void UpdatePass(DeltaTimer& timer);

private:
    void UnregisterStep();
    bool m_stepRegistered = false;
};
