#include "entity/core/AttachedObjectComponentManager.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"

#include "game/loop/FrameStepRegistry.h"

#include <algorithm>

AttachedObjectComponentManager* g_attachedObjectComponentManager = nullptr;

namespace {

void RunPlaceAll(void* manager, DeltaTimer&) { static_cast<AttachedObjectComponentManager*>(manager)->PlaceAll(); }
void RunPlaceTracked(void* manager, DeltaTimer&)
{
    static_cast<AttachedObjectComponentManager*>(manager)->PlaceTracked();
}

}  // namespace

AttachedObjectComponentManager::~AttachedObjectComponentManager()
{
    UnregisterFrameSteps();
    if (g_attachedObjectComponentManager == this)
        g_attachedObjectComponentManager = nullptr;
}

bool AttachedObjectComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize())
        return false;
    g_attachedObjectComponentManager = this;
    FrameDelegate placeAll;
    placeAll.BindObjectFunction(this, &RunPlaceAll);
    FrameDelegate placeTracked;
    placeTracked.BindObjectFunction(this, &RunPlaceTracked);
    m_stepsRegistered = RegisterFrameStep(FrameStep::kAttachedObjectComponentManagerStep1, placeAll) &&
                        RegisterFrameStep(FrameStep::kAttachedObjectComponentManagerStep2, placeTracked);
    return true;
}

void AttachedObjectComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered)
        return;
    UnregisterFrameStep(FrameStep::kAttachedObjectComponentManagerStep1);
    UnregisterFrameStep(FrameStep::kAttachedObjectComponentManagerStep2);
    m_stepsRegistered = false;
}

void AttachedObjectComponentManager::Release()
{
    UnregisterFrameSteps();
    PooledComponentManager::Release();
    std::vector<AttachedObjectComponent*>().swap(m_tracked);
    if (g_attachedObjectComponentManager == this)
        g_attachedObjectComponentManager = nullptr;
}

void AttachedObjectComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                           const OriginRows&)
{
    const uint32_t kind = OriginKind(request.originId);
    if ((kind >= 1 && kind <= 4) || request.originId == 7)
        mask.Set(g_componentTypeIndex<AttachedObjectComponent>);
}

void AttachedObjectComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    AttachedObjectComponent* component = Find(entity.GetId());
    if (component == nullptr)
        return;
    component->BuildVolumes();
    if (!entity.HasFlag(kEntityFlag8) && !component->HasAttachments())
        Unlist(component);
}

void AttachedObjectComponentManager::Track(AttachedObjectComponent* component, bool on)
{
    if (on) {
        if (component != nullptr && !IsTracked(component))
            m_tracked.push_back(component);
        return;
    }
    m_tracked.erase(std::remove(m_tracked.begin(), m_tracked.end(), component), m_tracked.end());
    if (m_tracked.empty())
        std::vector<AttachedObjectComponent*>().swap(m_tracked);
}

bool AttachedObjectComponentManager::IsTracked(const AttachedObjectComponent* component) const
{
    return std::find(m_tracked.begin(), m_tracked.end(), component) != m_tracked.end();
}

void AttachedObjectComponentManager::PlaceAll()
{
    ComponentList& live = GetLiveList();
    DispatchPostedCall<AttachedObjectUpdateCall>(reinterpret_cast<void* const*>(live.Data()), live.Size());
}

void AttachedObjectComponentManager::PlaceTracked()
{
    for (AttachedObjectComponent* component : m_tracked) {
        const Entity* entity = component->GetEntity();
        if (component->GetBoneAttachments().empty() || (entity != nullptr && entity->IsBeingRemoved()))
            continue;
        component->UpdateObjectAttachments(true);
    }
}

void AttachedObjectComponentManager::Relist(AttachedObjectComponent* component)
{
    if (component != nullptr && component->GetListIndex() == -1)
        GetLiveList().Append(component);
}

void AttachedObjectComponentManager::Unlist(AttachedObjectComponent* component)
{
    if (component != nullptr && component->GetListIndex() != -1)
        GetLiveList().Remove(component);
}

void AttachedObjectUpdateCall::RunOne(void* const* slot)
{
    auto* component = static_cast<AttachedObjectComponent*>(static_cast<Component*>(*slot));
    const Entity* entity = component->GetEntity();
    if (entity != nullptr && entity->IsBeingRemoved())
        return;
    component->Update();
    component->UpdateObjectAttachments(false);
}
