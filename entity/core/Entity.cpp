#include "entity/core/Entity.h"

#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Component.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/EntityManager.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

// The types whose components hear state-bit changes, in the order they are told.
constexpr ComponentTypeIndex kStateBitListeners[] = {2, 6, 7, 8, 9, 12, 14, 15, 19, 21, 23, 24, 31, 33, 38, 54, 56};

}  // namespace

Entity::Entity(EntityId id, uint32_t originId, SceneNode* node)
    : m_id(id), m_originId(originId), m_node(node), m_attachNode(node)
{
}

Entity::~Entity()
{
    if (m_node != nullptr) {
        m_node->Release();
    }
}

Component* Entity::GetComponent(ComponentTypeIndex index, const Entity* entity)
{
    if (entity == nullptr || !entity->m_components.Test(index) || g_entityManager == nullptr) {
        return nullptr;
    }
    ComponentManager* manager = g_entityManager->GetComponentManager(index);
    return manager != nullptr ? manager->FindComponent(entity->m_id) : nullptr;
}

CharacterStateComponent* Entity::GetCharacterStateComponent(const Entity* entity)
{
    return static_cast<CharacterStateComponent*>(GetComponent(g_componentTypeIndex<CharacterStateComponent>, entity));
}

bool Entity::Activate()
{
    if (g_entityManager == nullptr) {
        return false;
    }
    if (!g_entityManager->IsMainThread()) {
        g_entityManager->QueueActivation(m_id);
        return true;
    }
    if (!HasFlag(kEntityReady)) {
        SetFlags(kEntityActivationPending);
        return false;
    }
    if (HasFlag(kEntityActive)) {
        return false;
    }
    ClearFlags(kEntityActivationPending);
    g_entityManager->NotifyBeforeActivation(*this);
    SetFlags(kEntityActive);
    g_entityManager->NotifyAfterActivation(*this);
    return true;
}

void Entity::SetStateFlag(uint32_t bit, bool enable)
{
    ApplyStateFlag(EntityStateChange{bit, static_cast<uint8_t>(enable ? 1 : 0), 0});
}

void Entity::ApplyStateFlag(const EntityStateChange& change)
{
    if (change.bit >= kEntityStateBitCount) {
        return;
    }
    const uint32_t bit = 1u << change.bit;
    const bool wasSet = (m_stateBits & bit) != 0;
    const bool set = change.enable == 0;
    if (wasSet == set && change.force == 0) {
        return;
    }
    m_stateBits = set ? (m_stateBits | bit) : (m_stateBits & ~bit);
    for (ComponentTypeIndex type : kStateBitListeners) {
        if (Component* component = GetComponent(type)) {
            component->OnEntityStateBit(change);
        }
    }
}

bool Entity::IsBeingRemoved() const
{
    return HasFlag(kEntityDestructionRequested) || IsStateBitSet(9) || HasFlag(kEntityBeingRemoved);
}

void Entity::SetAttachNode(SceneNode* node)
{
    m_attachNode = node != nullptr ? node : m_node;
    // The fade component takes the attach node once it has a payload.
}

