#include "entity/core/MagicHolderComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"
#include "gameplay/MagicManager.h"
#include "gameplay/MagicObject.h"

MagicHolderComponent::MagicHolderComponent()
{
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        m_free[i] = static_cast<uint8_t>(i);
    }
    m_freeCount = kSlotCount;
}

MagicHolderComponent::~MagicHolderComponent()
{
    ReleaseAll();
    delete m_listeners;
}

bool MagicHolderComponent::AddMagicObject(MagicObject* object)
{
    if (object == nullptr || m_freeCount == 0) {
        return false;
    }
    const uint32_t slot = m_free[0];
    for (uint32_t i = 1; i < m_freeCount; ++i) {
        m_free[i - 1] = m_free[i];
    }
    --m_freeCount;
    object->AddRef();
    m_objects[slot] = object;
    if (g_magicManager != nullptr) {
        g_magicManager->AddLive(object);
    }
    return true;
}

void MagicHolderComponent::FreeSlot(uint32_t slot)
{
    MagicObject* object = m_objects[slot];
    m_objects[slot] = nullptr;
    if (g_magicManager != nullptr) {
        g_magicManager->RemoveLive(object);
    }
    object->ReleaseElements();
    object->Release();
    m_free[m_freeCount++] = static_cast<uint8_t>(slot);
}

uint32_t MagicHolderComponent::GetHeldCount() const
{
    return kSlotCount - m_freeCount;
}

MagicObject* MagicHolderComponent::FindByCaster(uint32_t casterId, const uint32_t* magicIds, uint32_t count) const
{
    for (MagicObject* object : m_objects) {
        if (object == nullptr || object->casterId != casterId) {
            continue;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (magicIds[i] == object->magicId) {
                return object;
            }
        }
    }
    return nullptr;
}

bool MagicHolderComponent::IsAnyWithin(const WorldPosition& position, float distance, uint32_t magicId,
                                       uint32_t variant) const
{
    for (const MagicObject* object : m_objects) {
        if (object == nullptr || (magicId != 0 && object->magicId != magicId) ||
            (variant != 0 && object->variant != variant)) {
            continue;
        }
        WorldPosition at;
        object->GetPosition(&at);
        Vector3 difference;
        WorldPosition::Difference(&difference, position, at);
        const float squared = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
        if (squared < distance * distance) {
            return true;
        }
    }
    return false;
}

void MagicHolderComponent::Notify(int64_t message)
{
    for (MagicObject* object : m_objects) {
        if (object != nullptr) {
            object->ForEachElementNotify(MagicObject::kNotifyHolderMessage, message);
        }
    }
    if (m_listeners != nullptr) {
        for (MagicHolderListener* listener : *m_listeners) {
            listener->OnMagicMessage(message);
        }
    }
}

void MagicHolderComponent::AddListener(MagicHolderListener* listener)
{
    if (m_listeners == nullptr) {
        m_listeners = new std::vector<MagicHolderListener*>();
    }
    m_listeners->push_back(listener);
}

void MagicHolderComponent::UpdatePass(const DeltaTimer& timer, uint32_t pass)
{
    for (MagicObject* object : m_objects) {
        if (object == nullptr || (object->flags & MagicObject::kLateRun) != pass) {
            continue;
        }
        if (pass == kLatePass) {
            if ((object->flags & MagicObject::kRestartPending) != 0) {
                while (object->pendingVariant != 0) {
                    object->variant = object->pendingVariant;
                    object->pendingVariant = 0;
                    object->Restart();
                }
            } else {
                object->Update(timer, false);
            }
            object->flags &= ~MagicObject::kRestartPending;
        } else {
            object->Update(timer, true);
        }
    }
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        MagicObject* object = m_objects[slot];
        if (object != nullptr && (object->flags & MagicObject::kLateRun) == pass && object->AreElementsDone()) {
            FreeSlot(slot);
        }
    }
    // Asked again by every pass until the entity is gone.
    if (GetHeldCount() == 0 && g_entityManager != nullptr && GetEntity() != nullptr) {
        g_entityManager->DestroyEntity(GetEntity()->GetId());
    }
}

void MagicHolderComponent::StepElements(const DeltaTimer& timer)
{
    for (MagicObject* object : m_objects) {
        if (object != nullptr) {
            object->StepElements(timer);
        }
    }
}

void MagicHolderComponent::ReleaseAll()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_objects[slot] != nullptr) {
            FreeSlot(slot);
        }
    }
}

// The manager.

MagicHolderComponentManager::~MagicHolderComponentManager() { UnregisterSteps(); }

bool MagicHolderComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate early;
    early.BindMember<MagicHolderComponentManager, &MagicHolderComponentManager::EarlyPassPhase>(this);
    FrameDelegate elements;
    elements.BindMember<MagicHolderComponentManager, &MagicHolderComponentManager::ElementsPhase>(this);
    FrameDelegate late;
    late.BindMember<MagicHolderComponentManager, &MagicHolderComponentManager::LatePassPhase>(this);
    bool registered = RegisterFrameStep(FrameStep::kComponentType27ManagerStep1, early);
    registered = RegisterFrameStep(FrameStep::kComponentType27ManagerStep2, elements) || registered;
    registered = RegisterFrameStep(FrameStep::kComponentType27ManagerStep3, late) || registered;
    m_stepsRegistered = registered;
    return true;
}

void MagicHolderComponentManager::UnregisterSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    for (FrameStep step : {FrameStep::kComponentType27ManagerStep1, FrameStep::kComponentType27ManagerStep2,
                           FrameStep::kComponentType27ManagerStep3}) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
    m_stepsRegistered = false;
}

void MagicHolderComponentManager::Release()
{
    UnregisterSteps();
    PooledComponentManager::Release();
}

void MagicHolderComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const DataRow* origin = rows.Get(kRowTable40);
    uint32_t key = 0;
    if (origin != nullptr && origin->GetKey(&key) && key == kMagicOriginRow) {
        mask.Set(g_componentTypeIndex<MagicHolderComponent>);
    }
    if (mask.Test(g_componentTypeIndex<MagicHolderComponent>)) {
        mask.Set(g_componentTypeIndex<EffectComponent>);
        mask.Set(g_componentTypeIndex<AttachedObjectComponent>);
    }
}

void MagicHolderComponentManager::EarlyPassPhase(DeltaTimer& timer)
{
    // By index over the count taken at the start.
    const uint64_t count = GetLiveList().Size();
    for (uint64_t i = 0; i < count && i < GetLiveList().Size(); ++i) {
        MagicHolderComponent* component = GetLive(i);
        component->UpdatePass(ScaledForEntity(timer, *component), MagicHolderComponent::kEarlyPass);
    }
}

void MagicHolderComponentManager::ElementsPhase(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<MagicHolderComponent>(component)->StepElements(ScaledForEntity(timer, *component));
    }
}

void MagicHolderComponentManager::LatePassPhase(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<MagicHolderComponent>(component)->UpdatePass(ScaledForEntity(timer, *component),
                                                               MagicHolderComponent::kLatePass);
    }
}

void MagicHolderComponentManager::SetCastTimeScale(uint32_t casterId, float scale)
{
    for (Component* component : GetLiveList()) {
        auto* holder = ComponentAs<MagicHolderComponent>(component);
        for (uint32_t slot = 0; slot < MagicHolderComponent::kSlotCount; ++slot) {
            const MagicObject* object = holder->GetSlot(slot);
            if (object == nullptr || object->casterId != casterId || object->followsCasterTime != 0 ||
                object->holderEntityId == 0 || g_entityManager == nullptr) {
                continue;
            }
            if (Entity* entity = g_entityManager->FindEntity(object->holderEntityId)) {
                entity->SetTimeScale(1, scale);
            }
        }
    }
}
