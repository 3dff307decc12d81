#include "entity/components/ChildEntityComponent.h"

#include <new>

#include "entity/components/CharacterComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityManager.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/ManagerFrameSteps.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "platform/scene/SceneNode.h"

namespace {

constexpr float kChildEpsilon = 1.1920929e-7f;
constexpr uint32_t kChildEntityRow = 45;
// Creation flag bits of a child.
constexpr uint32_t kChildHidden = 1u << 2;
constexpr uint32_t kNoPreparedChild = 1u << 1;

Entity* FindChildEntity(uint32_t id)
{
    return g_entityManager != nullptr && id != 0 ? g_entityManager->FindEntity(id) : nullptr;
}

void ShowChild(Entity* child, bool shown)
{
    // State bit 0 off is the shown state of an entity (see Entity::SetStateFlag).
    child->SetStateFlag(0, shown);
}

}  // namespace

bool ChildEntityComponent::Initialize(const ComponentBuildContext&)
{
    keepFlag = 1;
    return true;
}

void ChildEntityComponent::Shutdown(Entity*) { Clear(); }

uint32_t ChildEntityComponent::GetActiveCount() const
{
    uint32_t count = 0;
    for (bool active : m_active) {
        count += active ? 1 : 0;
    }
    return count;
}

int32_t ChildEntityComponent::TakeFreeSlot()
{
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (!m_active[i]) {
            m_active[i] = true;
            m_records[i] = ChildEntityRecord{};
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ChildEntityComponent::Spawn(const Vector3& direction, float fadeValue, float lifetime, float fadeTime)
{
    int32_t slot = -1;
    for (uint32_t i = 0; i < kSlotCount && slot < 0; ++i) {
        const uint32_t flags = m_records[i].flags;
        if (m_active[i] && (flags & ChildEntityRecord::kHidden) != 0 && (flags & ChildEntityRecord::kPreparedHidden) == 0) {
            slot = static_cast<int32_t>(i);
        }
    }
    if (slot < 0 && GetActiveCount() == kSlotCount) {
        for (uint32_t i = 0; i < kSlotCount; ++i) {
            const ChildEntityRecord& record = m_records[i];
            if ((record.flags & ChildEntityRecord::kPreparedHidden) == 0 && (record.flags & ChildEntityRecord::kTimed) != 0 &&
                (slot < 0 || record.timeLeft < m_records[slot].timeLeft)) {
                slot = static_cast<int32_t>(i);
            }
        }
        if (slot < 0) {
            return false;
        }
    }
    const uint32_t timed = lifetime > kChildEpsilon ? ChildEntityRecord::kTimed : 0;
    if (slot >= 0) {
        ChildEntityRecord& record = m_records[slot];
        record.direction = direction;
        record.fadeValue = fadeValue;
        record.timeLeft = lifetime + fadeTime;
        record.fadeTime = fadeTime;
        record.flags = timed;
        Entity* owner = GetEntity();
        if (Entity* child = FindChildEntity(record.entityId)) {
            ShowChild(child, true);
            if (owner != nullptr && owner->GetSceneNode() != nullptr) {
                WorldPosition at;
                owner->GetWorldPosition(&at);
                child->SetWorldTransform(at, owner->GetSceneNode()->GetRotation(), 0);
            }
        }
        ApplyToChild(record);
        return true;
    }
    const uint32_t pending = ChildEntityComponentManager::QueueChildCreation(
        GetEntity() != nullptr ? GetEntity()->GetId() : 0, m_weaponOut != 0, true);
    if (pending == 0) {
        return false;
    }
    ChildEntityRecord& record = m_records[TakeFreeSlot()];
    record.pendingId = pending;
    record.direction = direction;
    record.timeLeft = lifetime + fadeTime;
    record.fadeValue = fadeValue;
    record.fadeTime = fadeTime;
    record.flags = timed;
    return true;
}

void ChildEntityComponent::RefreshBindings()
{
    // The owner's pose and locators are not captured yet (see the note in ApplyToChild); the
    // weapon state is.
    const CharacterComponent* character = GetEntity() != nullptr ? GetEntity()->GetCharacterComponent() : nullptr;
    m_weaponOut = character != nullptr && character->weaponStance.IsOut() ? 1 : 0;
}

bool ChildEntityComponent::PrepareHiddenChild()
{
    if (GetActiveCount() == kSlotCount) {
        return false;
    }
    const uint32_t pending = ChildEntityComponentManager::QueueChildCreation(
        GetEntity() != nullptr ? GetEntity()->GetId() : 0, m_weaponOut != 0, false);
    if (pending == 0) {
        return false;
    }
    ChildEntityRecord& record = m_records[TakeFreeSlot()];
    record.pendingId = pending;
    record.flags = ChildEntityRecord::kPreparedHidden;
    return true;
}

void ChildEntityComponent::Clear()
{
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (!m_active[i]) {
            continue;
        }
        if (g_entityManager != nullptr) {
            if (m_records[i].pendingId != 0) {
                g_entityManager->CancelQueuedCreation(m_records[i].pendingId);
            }
            if (m_records[i].entityId != 0) {
                g_entityManager->DestroyEntity(m_records[i].entityId);
            }
        }
        m_active[i] = false;
        m_records[i] = ChildEntityRecord{};
    }
}

void ChildEntityComponent::Update(const DeltaTimer& timer)
{
    const float seconds = static_cast<float>(timer.DeltaSeconds());
    uint32_t expired[kSlotCount];
    uint32_t expiredCount = 0;
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        ChildEntityRecord& record = m_records[i];
        if (!m_active[i] || (record.flags & ChildEntityRecord::kTimed) == 0 || (record.flags & ChildEntityRecord::kHidden) != 0) {
            continue;
        }
        record.timeLeft -= seconds;
        if (record.entityId == 0) {
            continue;
        }
        if (record.timeLeft < kChildEpsilon) {
            expired[expiredCount++] = record.entityId;
        } else if ((record.flags & ChildEntityRecord::kFading) == 0 && record.fadeTime > record.timeLeft) {
            Entity* child = FindChildEntity(record.entityId);
            if (FadeComponent* fade = child != nullptr ? child->Get<FadeComponent>() : nullptr) {
                fade->FadeOutChannel(kFadeChannel, record.timeLeft);
            }
            record.flags |= ChildEntityRecord::kFading;
        }
    }
    for (uint32_t e = 0; e < expiredCount; ++e) {
        for (uint32_t i = 0; i < kSlotCount; ++i) {
            ChildEntityRecord& record = m_records[i];
            if (!m_active[i] || record.entityId != expired[e]) {
                continue;
            }
            if (keepFlag != 0) {
                if (Entity* child = FindChildEntity(record.entityId)) {
                    ShowChild(child, false);
                }
                record.flags |= ChildEntityRecord::kHidden;
            } else {
                if (g_entityManager != nullptr) {
                    g_entityManager->DestroyEntity(record.entityId);
                }
                m_active[i] = false;
                record = ChildEntityRecord{};
            }
            break;
        }
    }
}

void ChildEntityComponent::ApplyToChild(const ChildEntityRecord& record)
{
    Entity* child = FindChildEntity(record.entityId);
    if (child == nullptr) {
        return;
    }
    if (ModelComponent* model = child->Get<ModelComponent>()) {
        model->InheritFromEntity(record.direction, m_weaponOut);
    }
    if (FadeComponent* fade = child->Get<FadeComponent>()) {
        fade->SetChannelAlpha(kFadeChannel, record.fadeValue);
        fade->flags = (fade->flags | FadeComponent::kRenderFlagOverride | FadeComponent::kRenderFlagToChildren) &
                      ~FadeComponent::kRenderFlagValue;
        fade->ApplyAlpha(fade->GetCombinedAlpha());
    }
    // The owner's pose snapshot and locator copy are not handed over: the animation component
    // offers no pose copy yet.
}

void ChildEntityComponent::OnChildCreated(void*, const void*, Entity* entity, const EntityCreateInfo& request)
{
    if (entity == nullptr) {
        return;
    }
    Entity* parent = FindChildEntity(request.sourceEntityId);
    ChildEntityComponent* self = parent != nullptr ? parent->Get<ChildEntityComponent>() : nullptr;
    if (self != nullptr) {
        for (uint32_t i = 0; i < kSlotCount; ++i) {
            ChildEntityRecord& record = self->m_records[i];
            if (!self->m_active[i] || record.pendingId != request.creationRequestId) {
                continue;
            }
            record.pendingId = 0;
            record.entityId = entity->GetId();
            if ((record.flags & ChildEntityRecord::kPreparedHidden) != 0) {
                record.flags = (record.flags & ~ChildEntityRecord::kPreparedHidden) | ChildEntityRecord::kHidden;
            } else {
                self->ApplyToChild(record);
            }
            return;
        }
    }
    // Nobody waits for it any more (the owner was cleared meanwhile).
    if (g_entityManager != nullptr) {
        g_entityManager->DestroyEntity(entity->GetId());
    }
}

ChildEntityComponentManager::~ChildEntityComponentManager()
{
    UnregisterStepsOf(this, {FrameStep::kChildEntityComponentManagerStep});
}

bool ChildEntityComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    FrameDelegate step;
    step.BindObjectFunction(this, [](void* manager, DeltaTimer& timer) {
        static_cast<ChildEntityComponentManager*>(manager)->UpdatePhase(timer);
    });
    RegisterFrameStep(FrameStep::kChildEntityComponentManagerStep, step);
    return true;
}

void ChildEntityComponentManager::Release()
{
    UnregisterStepsOf(this, {FrameStep::kChildEntityComponentManagerStep});
    PooledComponentManager::Release();
}

void ChildEntityComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    const DataRow* row = CharacterRowOf(rows);
    const uint32_t kind = RowWord(row, kKindColumn);
    if (row != nullptr && kind != 7 && kind != 8) {
        mask.Set(g_componentTypeIndex<ChildEntityComponent>);
    }
}

void ChildEntityComponentManager::OnEntityCreated(EntityManager&, Entity& entity, const EntityCreateInfo& request,
                                                  const OriginRows& rows)
{
    if (RowWord(CharacterRowOf(rows), kKindColumn) != 1 || (request.creationFlags & kNoPreparedChild) != 0) {
        return;
    }
    if (ChildEntityComponent* component = Find(entity.GetId())) {
        component->PrepareHiddenChild();
    }
}

void ChildEntityComponentManager::UpdatePhase(DeltaTimer& timer)
{
    for (Component* component : GetLiveList()) {
        ComponentAs<ChildEntityComponent>(component)->Update(ScaledForEntity(timer, *component));
    }
}

uint32_t ChildEntityComponentManager::QueueChildCreation(uint32_t ownerId, bool weaponOut, bool visible)
{
    Entity* owner = FindChildEntity(ownerId);
    if (owner == nullptr) {
        return 0;
    }
    EntityCreateInfo request;
    request.originId = ChildEntityComponent::kChildOrigin;
    request.worldIndex = owner->GetWorldIndex();
    request.sourceEntityId = ownerId;
    owner->GetWorldPosition(&request.position);
    if (const SceneNode* node = owner->GetSceneNode()) {
        for (uint32_t i = 0; i < 3; ++i) {
            request.rotation[i] = node->GetRotation()[i];
        }
    }
    request.creationFlags = weaponOut ? (request.creationFlags | kCreateWeaponDrawn) : (request.creationFlags & ~kCreateWeaponDrawn);
    request.creationFlags = visible ? (request.creationFlags & ~kChildHidden) : (request.creationFlags | kChildHidden);
    request.callback = &ChildEntityComponent::OnChildCreated;
    request.callbackTarget = g_entityManager;
    return g_entityManager->QueueCreateEntity(request);
}

void RegisterChildEntityComponentClasses()
{
    BindComponentClass(kChildEntityRow, [](const ComponentTypeInfo& info) -> ComponentManager* {
        return new (std::nothrow) ChildEntityComponentManager(info);
    });
}
