#pragma once
// RigidBodyComponentManager: the manager of the rigid-body components (type 8). Entities of the
// kind-0 row 11 need the type with their attached objects and model; kind-3 entities need it
// unless their creation says otherwise. Its frame update measures the party's reach around the
// controlled character and updates every component of an entity the manager updates (entity
// flag bit 1). Main thread.
#include "entity/core/PooledComponentManager.h"
#include "entity/core/RigidBodyComponent.h"

class RigidBodyComponentManager final : public PooledComponentManager<RigidBodyComponent> {
public:
    // The kind-0 row whose entities need rigid bodies, and the creation flag that spares kind 3.
    static constexpr uint32_t kBodyRow = 11;
    static constexpr uint32_t kNoBodyCreationFlag = 0x20000000u;
    // Entity flag of the entities this manager updates.
    static constexpr uint32_t kUpdatedEntityFlag = 0x2;

    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Nothing without a controlled character; otherwise the activation radius is the farthest
    // other party member's distance plus `margin`.
    void UpdateAll(float seconds, float margin);
};
