#pragma once
// ProgressStateComponentManager: the manager of the progress state components (type 55). An
// entity gets one when it is defined by a present data table 540 row. The progress refresh reads
// its live list to find entities whose saved progress now asks for another look. Main thread.
#include <vector>

#include "entity/core/PooledComponentManager.h"
#include "entity/core/ProgressStateComponent.h"

struct SkinnedEntity;

class ProgressStateComponentManager final : public PooledComponentManager<ProgressStateComponent> {
public:
    using PooledComponentManager::PooledComponentManager;

    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Appends every live component that has a variant row, in list order, with the look it was
    // built with (the third and fourth words of its key) and its entity's placement id.
    void CollectSkinnedEntities(std::vector<SkinnedEntity>* out) const;
};
