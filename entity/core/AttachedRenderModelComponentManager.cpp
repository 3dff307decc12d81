#include "entity/core/AttachedRenderModelComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/ComponentMask.h"
#include "entity/core/Entity.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"

namespace attached_model_manager {

template <void (AttachedRenderModelComponentManager::*Step)(DeltaTimer&)>
void RunAttachedModelStep(void* manager, DeltaTimer& timer)
{
    (static_cast<AttachedRenderModelComponentManager*>(manager)->*Step)(timer);
}

constexpr FrameStep kAttachedModelSteps[3] = {FrameStep::kAttachedRenderModelComponentManagerStep1,
                                              FrameStep::kAttachedRenderModelComponentManagerStep2,
                                              FrameStep::kAttachedRenderModelComponentManagerStep3};

}  // namespace attached_model_manager

AttachedRenderModelComponentManager::~AttachedRenderModelComponentManager()
{
    if (m_stepsRegistered) {
        for (FrameStep step : attached_model_manager::kAttachedModelSteps) {
            UnregisterFrameStep(step);
        }
    }
}

void AttachedRenderModelComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                                const OriginRows& rows)
{
    (void)request;
    uint32_t key = 0;
    const DataRow* row = rows.OriginRow(0);
    if (row != nullptr && row->GetKey(&key) && (key == 4 || key == 7)) {
        mask.Set(g_componentTypeIndex<AttachedRenderModelComponent>);
    }
    if (mask.Test(g_componentTypeIndex<AttachedRenderModelComponent>)) {
        mask.Set(g_componentTypeIndex<FadeComponent>);
    }
}

bool AttachedRenderModelComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    using attached_model_manager::RunAttachedModelStep;
    FrameDelegate delegates[3];
    delegates[0].BindObjectFunction(this, &RunAttachedModelStep<&AttachedRenderModelComponentManager::PinToLocators>);
    delegates[1].BindObjectFunction(this, &RunAttachedModelStep<&AttachedRenderModelComponentManager::AdvanceFlicker>);
    delegates[2].BindObjectFunction(this, &RunAttachedModelStep<&AttachedRenderModelComponentManager::UpdateModels>);
    for (int i = 0; i < 3; ++i) {
        RegisterFrameStep(attached_model_manager::kAttachedModelSteps[i], delegates[i]);
    }
    m_stepsRegistered = true;
    return true;
}

void AttachedRenderModelComponentManager::Release()
{
    if (m_stepsRegistered) {
        for (FrameStep step : attached_model_manager::kAttachedModelSteps) {
            UnregisterFrameStep(step);
        }
        m_stepsRegistered = false;
    }
    PooledComponentManager::Release();
}

void AttachedRenderModelComponentManager::PinToLocators(DeltaTimer& timer)
{
    (void)timer;
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        static_cast<AttachedRenderModelComponent*>(list[i])->PinToLocators();
    }
}

void AttachedRenderModelComponentManager::AdvanceFlicker(DeltaTimer& timer)
{
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        auto* component = static_cast<AttachedRenderModelComponent*>(list[i]);
        DeltaTimer scaled = timer;
        if (const Entity* entity = component->GetEntity()) {
            entity->GetTimeScale(scaled);
        }
        component->AdvanceFlicker(static_cast<float>(scaled.DeltaSeconds()));
    }
}

void AttachedRenderModelComponentManager::UpdateModels(DeltaTimer& timer)
{
    (void)timer;
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        static_cast<AttachedRenderModelComponent*>(list[i])->Update();
    }
}
