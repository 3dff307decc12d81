#pragma once
// Component: the base of every component class. A component belongs to one entity (set when the
// entity's components are made) and to its type's manager, which makes and destroys it in a
// block of its pool. The entity core calls the operations below on the main thread.
#include <cstdint>

#include "entity/core/ComponentMask.h"
#include "platform/core/RuntimeType.h"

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
// behaviour back on), false sets it; `force` tells the components although nothing changed. The
// skip bytes let a caller keep parts of a component's reaction (bit 1: the collision parts, the
// hit volumes, the target points) as they are.
struct EntityStateChange {
    uint32_t bit;
    uint8_t enable;
    uint8_t force;
    uint8_t skipCollisionParts = 0;
    uint8_t skipHitVolumes = 0;
    uint8_t skipTargetPoints = 0;
};

// A run-time typed object: a component class without a record of its own answers the plain typed
// object's record.
class Component : public TypedObject {
public:
    ~Component() override = default;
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
    // Position in the manager's live list; -1 while not listed.
    int64_t GetListIndex() const { return m_listIndex; }
    void SetListIndex(int64_t index) { m_listIndex = index; }

private:
    int64_t m_listIndex = -1;
    Entity* m_entity = nullptr;
};

// The component as its class T where T may be only declared (the classes of the subsystems
// above the entity core). Every component class has Component as its first base, so both
// pointers name the same address.
template <class T>
T* ComponentAs(Component* component)
{
    return reinterpret_cast<T*>(component);
}

// Base of a component class T: answers T's type index.
template <class T>
class TypedComponent : public Component {
public:
    ComponentTypeIndex GetTypeIndex() const override { return g_componentTypeIndex<T>; }
};
