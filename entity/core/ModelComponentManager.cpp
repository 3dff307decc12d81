#include "entity/core/ModelComponentManager.h"

#include <algorithm>
#include <new>

#include "entity/core/Entity.h"
#include "entity/core/ModelComponentData.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"

namespace model_manager {

template <void (ModelComponentManager::*Step)(DeltaTimer&)>
void RunModelStep(void* manager, DeltaTimer& timer)
{
    (static_cast<ModelComponentManager*>(manager)->*Step)(timer);
}

}  // namespace model_manager

ModelComponentManager::~ModelComponentManager()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep2);
    }
}

bool ModelComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate update;
    update.BindObjectFunction(this, &model_manager::RunModelStep<&ModelComponentManager::UpdateComponents>);
    FrameDelegate loaded;
    loaded.BindObjectFunction(this, &model_manager::RunModelStep<&ModelComponentManager::MarkLoadedModels>);
    RegisterFrameStep(FrameStep::kModelComponentManagerStep1, update);
    RegisterFrameStep(FrameStep::kModelComponentManagerStep2, loaded);
    m_stepsRegistered = true;
    return true;
}

void ModelComponentManager::Release()
{
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kModelComponentManagerStep2);
        m_stepsRegistered = false;
    }
    PooledComponentManager::Release();
    m_update.clear();
}

ModelComponentData* ModelComponentManager::AllocateData()
{
    if (m_dataCount >= m_dataCapacity) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    auto* data = new (std::nothrow) ModelComponentData();
    if (data == nullptr) {
        ReportResult("", nullptr, ResultCode(0x96020000), kLevelError);
        return nullptr;
    }
    ++m_dataCount;
    return data;
}

void ModelComponentManager::FreeData(ModelComponentData* data)
{
    if (data != nullptr) {
        delete data;
        --m_dataCount;
    }
}

void ModelComponentManager::OnComponentCreated(EntityId id, ModelComponent& component)
{
    (void)id;
    component.SetManager(this);
}

void ModelComponentManager::OnComponentDestroying(EntityId id, ModelComponent& component)
{
    (void)id;
    Unlist(&component);
}

void ModelComponentManager::ListForUpdate(ModelComponent* component)
{
    if (component != nullptr && !IsListed(component)) {
        m_update.push_back(component);
    }
}

void ModelComponentManager::Unlist(ModelComponent* component)
{
    auto it = std::find(m_update.begin(), m_update.end(), component);
    if (it != m_update.end()) {
        m_update.erase(it);
    }
}

bool ModelComponentManager::IsListed(const ModelComponent* component) const
{
    return std::find(m_update.begin(), m_update.end(), component) != m_update.end();
}

void ModelComponentManager::UpdateComponents(DeltaTimer& timer)
{
    const std::vector<ModelComponent*> listed = m_update;
    for (ModelComponent* component : listed) {
        DeltaTimer scaled = timer;
        const Entity* entity = component->GetEntity();
        if (entity != nullptr) {
            entity->GetTimeScale(scaled);
        }
        if (!component->Update(static_cast<float>(scaled.DeltaSeconds()))) {
            Unlist(component);
        }
    }
}

void ModelComponentManager::MarkLoadedModels(DeltaTimer& timer)
{
    (void)timer;
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        auto* component = static_cast<ModelComponent*>(list[i]);
        component->flags = component->AreModelsLoaded() ? (component->flags | ModelComponent::kModelsLoaded)
                                                        : (component->flags & ~ModelComponent::kModelsLoaded);
    }
}
