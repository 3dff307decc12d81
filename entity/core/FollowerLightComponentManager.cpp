#include "entity/core/FollowerLightComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"

namespace {

// Column 1 of the character row: 1 for the player's side.
constexpr uint32_t kFollowerLightKindWord = 1;
constexpr uint32_t kFollowerLightPlayerSide = 1;

}  // namespace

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

void FollowerLightComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                          const OriginRows& rows)
{
    (void)request;
    const DataRow* character = rows.Get(kRowTable26);
    if (character != nullptr && character->GetData() != nullptr &&
        RowWord(character, kFollowerLightKindWord) == kFollowerLightPlayerSide) {
        mask.Set(g_componentTypeIndex<FollowerLightComponent>);
    }
}

void FollowerLightComponentManager::UpdatePass(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        static_cast<FollowerLightComponent*>(component)->Update(
            static_cast<float>(ScaledForEntity(timer, *component).DeltaSeconds()));
    }
}
