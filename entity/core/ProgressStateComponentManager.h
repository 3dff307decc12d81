#pragma once
// ProgressStateComponentManager: the manager of the progress state components (type 55). An
// entity gets one when it is defined by a present data table 540 row. Main thread.
#include "entity/core/PooledComponentManager.h"
#include "entity/core/ProgressStateComponent.h"

class ProgressStateComponentManager final : public PooledComponentManager<ProgressStateComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
};
