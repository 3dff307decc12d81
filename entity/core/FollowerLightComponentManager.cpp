#include "entity/core/FollowerLightComponentManager.h"

#include "entity/core/ComponentPass.h"
#include "game/loop/FrameStepRegistry.h"

bool FollowerLightComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate update;
    update.BindMember<FollowerLightComponentManager, &FollowerLightComponentManager::UpdatePass>(this);
    m_stepRegistered = RegisterFrameStep(FrameStep::kComponentType47ManagerStep, update);
    return true;
}

void FollowerLightComponentManager::UnregisterStep()
{
    if (!m_stepRegistered) {
        return;
    }
    const FrameDelegate* bound = FindFrameStep(FrameStep::kComponentType47ManagerStep);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kComponentType47ManagerStep);
    }
    m_stepRegistered = false;
}

void FollowerLightComponentManager::Release()
{
    UnregisterStep();
    PooledComponentManager::Release();
}

void FollowerLightComponentManager::UpdatePass(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        static_cast<FollowerLightComponent*>(component)->Update(
            static_cast<float>(ScaledForEntity(timer, *component).DeltaSeconds()));
    }
}
