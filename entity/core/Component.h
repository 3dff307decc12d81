#pragma once
// Component: the base of every component class. A component belongs to one entity (set when the
// entity's components are made) and to its type's manager, which makes and destroys it in a
// block of its pool. The entity core calls the operations below on the main thread.
#include <cstdint>

#include "entity/core/ComponentMask.h"

class Entity;
struct EntityCreateInfo;
struct OriginRows;

// What Prepare and Initialize get: the entity being built, its request and its origin rows.
struct ComponentBuildContext {
    Entity* entity;
    const EntityCreateInfo* request;
    const OriginRows* rows;
};

// A change of one of an entity's twelve state bits. `enable` true clears the bit (switches the
// behaviour back on), false sets it; `force` tells the components although nothing changed.
struct EntityStateChange {
    uint32_t bit;
    uint8_t enable;
    uint8_t force;
};

class Component {
public:
    virtual ~Component() = default;
    virtual ComponentTypeIndex GetTypeIndex() const = 0;
    // Construction steps 3 and 4; a false answer fails the construction.
    virtual bool Prepare(const ComponentBuildContext& context) { (void)context; return true; }
    virtual bool Initialize(const ComponentBuildContext& context) { (void)context; return true; }
    // The entity is being destroyed.
    virtual void Shutdown(Entity* entity) { (void)entity; }
    virtual void OnEntityStateBit(const EntityStateChange& change) { (void)change; }
    // Told by the entity's scale change (types 7 and 8 use it).
    virtual void OnScaleChanged(int32_t mode, float scale) { (void)mode, (void)scale; }

    Entity* GetEntity() const { return m_entity; }
    void SetEntity(Entity* entity) { m_entity = entity; }
    // Position in the manager's update list; -1 when not listed.
    int32_t GetUpdateIndex() const { return m_updateIndex; }
    void SetUpdateIndex(int32_t index) { m_updateIndex = index; }

private:
    Entity* m_entity = nullptr;
    int32_t m_updateIndex = -1;
};

// Base of a component class T: answers T's type index.
template <class T>
class TypedComponent : public Component {
public:
    ComponentTypeIndex GetTypeIndex() const override { return g_componentTypeIndex<T>; }
};
