#pragma once
// AccessPointComponentManager: the manager of the access point components (type 26). Entities
// defined by a character row (data table 26), a character model row (37) or a row of table 38
// get one. Main thread.
#include "entity/core/AccessPointComponent.h"
#include "entity/core/PooledComponentManager.h"

class AccessPointComponentManager final : public PooledComponentManager<AccessPointComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
};
