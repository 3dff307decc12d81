#pragma once
// ComponentManager: the owner of every component of one type, and a listener of the entity
// manager that hears only entities of its categories and worlds. The operations that take part
// in entity construction and character resources do nothing here; the pooled managers
// (PooledComponentManager) make, find and destroy the components. Main thread, except
// FindComponent, which job workers may call while nothing creates or destroys components.
#include <cstdint>

#include "entity/core/ListenerMasks.h"

#include "entity/core/ComponentMask.h"
#include "entity/core/EntityId.h"

class Component;
class Entity;
class EntityManager;
class ResourceRequestSet;
struct CharacterKeyContext;
struct CharacterResourceKey;
struct EntityCreateInfo;
struct OriginRows;

class ComponentManager {
public:
    ComponentManager() = default;
    virtual ~ComponentManager() = default;
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;

    // Character resources of one key: add this type's files to the request, say whether they
    // are loaded, let them go.
    virtual bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                           ResourceRequestSet* request);
    virtual bool AreCharacterResourcesReady(const CharacterResourceKey& key, const CharacterKeyContext& context);
    virtual void ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context);
    // Adds the bits of the types an entity built from the request needs.
    virtual void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows);
    virtual void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                                 const OriginRows& rows);
    virtual void OnEntityCreationFailed(EntityManager& manager, const EntityCreateInfo& request);
    virtual void OnBeforeActivation(EntityManager& manager, Entity& entity);
    virtual void OnAfterActivation(EntityManager& manager, Entity& entity);
    virtual void OnBeforeDestruction(EntityManager& manager, Entity& entity);
    virtual void OnAfterDestruction(EntityManager& manager, Entity& entity);
    // Makes the pool and sets the masks; false stops the registration of types.
    virtual bool Initialize() = 0;
    // Called at the entity manager's shutdown: destroys what is left and frees the pool.
    virtual void Release() = 0;
    // The entity's component, made when it has none; null when the pool is full.
    virtual Component* CreateComponent(EntityId id) = 0;
    // True when the entity had a component, which is destroyed.
    virtual bool DestroyComponent(EntityId id) = 0;
    virtual Component* FindComponent(EntityId id) const = 0;

    // A listener hears an entity of category c (0 to 9) in world w (0 to 3) when both bits are
    // set; anything outside those ranges is never heard.
    bool Hears(uint32_t category, uint32_t world) const
    {
        return MasksHear(m_categoryMask, m_worldMask, category, world);
    }
    uint32_t GetCategoryMask() const { return m_categoryMask; }
    uint32_t GetWorldMask() const { return m_worldMask; }
    void SetMasks(uint32_t categories, uint32_t worlds)
    {
        m_categoryMask = categories;
        m_worldMask = worlds;
    }

private:
    uint32_t m_categoryMask = 1023;
    uint32_t m_worldMask = 15;
};
