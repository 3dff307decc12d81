#pragma once
// ModelSetBuilder: the model-set build. Turns a loaded model-set resource into a component's
// node tree: the node memory sized from the resource's totals, node entries (entry 0 the root),
// one node object per node record of a known kind, the NodeIdMap, the timeline table, the variant
// groups of data table 135's row, and finally the initial variants. A prepared build waiting in
// the entity manager's model-set build list under the creation key is taken out (and so erased
// from the list) whether it is used or not. Installed as the component's build function by the
// character model subsystem's class registration. Main thread.
#include <cstdint>

class ModelSetComponent;
class Resource;
struct ModelSetBuildOptions;

namespace model_set_build {

// Kind-2004 interaction ids and what they make (ids not listed make nothing).
struct InteractionRow {
    int32_t id;
    uint32_t filterRow;
    uint32_t filterFlag;
    int32_t objectKind;
    int32_t volumeGroupKind;  // 0: none
};
// The row of an interaction id, or null.
const InteractionRow* FindInteraction(int32_t id);

bool Build(ModelSetComponent& component, Resource* modelSet, const ModelSetBuildOptions& options);

}  // namespace model_set_build
