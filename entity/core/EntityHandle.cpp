#include "entity/core/EntityHandle.h"

#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/EntityLinkComponent.h"
#include "entity/core/EntityManager.h"
#include "entity/core/StandInComponents.h"
#include "platform/scene/SceneNode.h"

TORVALE_DEFINE_RUNTIME_TYPE(EntityHandle, RefCountedObject);

namespace {

// The component type of each cache slot.
constexpr ComponentTypeIndex kSlotTypes[EntityHandle::kCacheSlotCount] = {
    31, 14, 12, 11, 46, 49, 4, 7, 10, 33, 32, 19, 36, 37, 6, 3, 35, 45, 23, 42, 22, 41, 2, 13, 16, 53,
};

} // namespace

Entity* EntityHandle::GetEntity()
{
    const EntityId id = GetId();
    if (id == kNoEntity || IsGone()) {
        return nullptr;
    }
    if (Entity* cached = m_entity.load(std::memory_order_acquire)) {
        return cached;
    }
    Entity* found = g_entityManager != nullptr ? g_entityManager->FindEntity(id) : nullptr;
    if (found != nullptr) {
        m_entity.store(found, std::memory_order_release);
    }
    return found;
}

Component* EntityHandle::GetCachedComponent(uint32_t slot)
{
    const EntityId id = GetId();
    if (slot >= kCacheSlotCount || id == kNoEntity || IsGone()) {
        return nullptr;
    }
    const ComponentTypeIndex type = kSlotTypes[slot];
    const uint64_t bit = uint64_t(1) << ((type - 1) & 63);
    std::atomic<uint64_t>& word = m_fetched[(type - 1) >> 6];
    if ((word.load(std::memory_order_acquire) & bit) != 0) {
        return m_slots[slot].load(std::memory_order_relaxed);
    }
    Component* found = g_entityManager != nullptr ? g_entityManager->FindComponent(type, id) : nullptr;
    // A null answer is final only for an entity whose construction has finished: before that its
    // components may still be made.
    if (found == nullptr) {
        Entity* entity = GetEntity();
        if (entity == nullptr || !entity->HasFlag(kEntityReady)) {
            return nullptr;
        }
    }
    m_slots[slot].store(found, std::memory_order_relaxed);
    word.fetch_or(bit, std::memory_order_release);
    return found;
}

#define TORVALE_HANDLE_GETTER(Type, Getter, slot) \
    Type* EntityHandle::Getter() { return ComponentAs<Type>(GetCachedComponent(slot)); }

TORVALE_HANDLE_GETTER(CharacterCombatComponent, GetCharacterCombatComponent, 0)
TORVALE_HANDLE_GETTER(CharacterComponent, GetCharacterComponent, 1)
TORVALE_HANDLE_GETTER(CharacterStateComponent, GetCharacterStateComponent, 2)
TORVALE_HANDLE_GETTER(ActionRequestComponent, GetActionRequestComponent, 3)
TORVALE_HANDLE_GETTER(ChildEntityComponent, GetChildEntityComponent, 4)
TORVALE_HANDLE_GETTER(ComponentType49, GetComponentOfType49, 5)
TORVALE_HANDLE_GETTER(AnimationComponent, GetAnimationComponent, 6)
TORVALE_HANDLE_GETTER(AttachedObjectComponent, GetAttachedObjectComponent, 7)
TORVALE_HANDLE_GETTER(CharacterBodyComponent, GetCharacterBodyComponent, 8)
TORVALE_HANDLE_GETTER(AiCombatComponent, GetAiCombatComponent, 9)
TORVALE_HANDLE_GETTER(AiGroupComponent, GetAiGroupComponent, 10)
TORVALE_HANDLE_GETTER(NavigationAgentComponent, GetNavigationAgentComponent, 11)
TORVALE_HANDLE_GETTER(CharacterStatusComponent, GetCharacterStatusComponent, 12)
TORVALE_HANDLE_GETTER(BodyLayerSwitchComponent, GetBodyLayerSwitchComponent, 13)
TORVALE_HANDLE_GETTER(EffectComponent, GetEffectComponent, 14)
TORVALE_HANDLE_GETTER(ModelComponent, GetModelComponent, 15)
TORVALE_HANDLE_GETTER(BehaviourModuleComponent, GetBehaviourModuleComponent, 16)
TORVALE_HANDLE_GETTER(MagicSlotComponent, GetMagicSlotComponent, 17)
TORVALE_HANDLE_GETTER(EntityLinkComponent, GetEntityLinkComponent, 18)
TORVALE_HANDLE_GETTER(CharacterAbilityComponent, GetComponentOfType42, 19)
TORVALE_HANDLE_GETTER(ComponentType22, GetComponentOfType22, 20)
TORVALE_HANDLE_GETTER(LocatorComponent, GetLocatorComponent, 21)
TORVALE_HANDLE_GETTER(FadeComponent, GetFadeComponent, 22)
TORVALE_HANDLE_GETTER(DetailLevelComponent, GetComponentOfType13, 23)
TORVALE_HANDLE_GETTER(VolumeSensorComponent, GetComponentOfType16, 24)
TORVALE_HANDLE_GETTER(CharacterRenderObjectComponent, GetComponentOfType53, 25)

#undef TORVALE_HANDLE_GETTER

void EntityHandle::GetRotation(float out[3])
{
    Entity* entity = GetEntity();
    if (entity == nullptr || entity->GetSceneNode() == nullptr) {
        return;
    }
    const float* rotation = entity->GetSceneNode()->GetRotation();
    out[0] = rotation[0], out[1] = rotation[1], out[2] = rotation[2];
}

void EntityHandle::GetWorldPosition(WorldPosition* out)
{
    if (Entity* entity = GetEntity()) {
        entity->GetWorldPosition(out);
    } else {
        *out = WorldPosition{};
    }
}

void EntityHandle::GetForward(float out[3])
{
    if (Entity* entity = GetEntity()) {
        entity->GetForward(out);
    } else {
        out[0] = out[1] = out[2] = 0.0f;
    }
}

void EntityHandle::GetFlatForward(float out[3])
{
    if (Entity* entity = GetEntity()) {
        entity->GetFlatForward(out);
    } else {
        out[0] = out[1] = out[2] = 0.0f;
    }
}

void EntityHandle::SetLinkedTimeScale(float scale)
{
    if (Entity* entity = GetEntity()) {
        entity->SetTimeScale(3, scale);
    }
}

uint32_t EntityHandle::GetDataRowId()
{
    Entity* entity = GetEntity();
    if (entity == nullptr || entity->GetCategory() != 1) {
        return 0;
    }
    return entity->GetOriginId() & 0xFFFFFFu;
}

uint64_t EntityHandle::GetSpawnerHandle()
{
    Entity* entity = GetEntity();
    return entity != nullptr ? entity->placedObjectHandle : 0;
}

void EntityHandle::Reset()
{
    m_id.store(kNoEntity, std::memory_order_release);
    m_fetched[0].store(0, std::memory_order_relaxed);
    m_fetched[1].store(0, std::memory_order_relaxed);
    m_entity.store(nullptr, std::memory_order_relaxed);
    for (std::atomic<Component*>& slot : m_slots) {
        slot.store(nullptr, std::memory_order_relaxed);
    }
}

void EntityHandle::Destroy()
{
    this->~EntityHandle();
    EntityHandleRegistry::FreeHandleBlock(this);
}
