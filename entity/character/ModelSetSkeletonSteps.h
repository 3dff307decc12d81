#pragma once
// The model-set manager's two skeleton frame steps over its listed components: the first
// advances the animation time of every model set's own skeleton (with the entity's time scale
// and the skeleton's fade), the second applies each skeleton's state to its animated object
// with the entity's visibility and level of detail and hands the objects that ask for it to
// the character physics scheduler. Run on the thread of their frame phase.
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;
class ModelSetComponent;

struct ModelSetSkeletonSteps {
    static void AdvanceSkeletonAnimations(const PooledComponentManager<ModelSetComponent>& manager, const DeltaTimer& timer);
    static void ApplySkeletonAnimations(const PooledComponentManager<ModelSetComponent>& manager, const DeltaTimer& timer);
};
