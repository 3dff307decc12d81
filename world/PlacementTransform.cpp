#include "world/PlacementTransform.h"

#include "platform/scene/WorldPosition.h"
#include "world/WorldSectorGrid.h"

SceneNode* PlacementTransform(uint32_t layer, SceneNode* node, const PlacementRecord* record, WorldPosition* out,
                              bool* success, uint32_t layoutId)
{
    (void)layoutId;
    if (record == nullptr || record->type != PlacementRecord::kTranslation) {
        *success = false;
        return node;
    }
    const double* t = record->translation;
    // Placed items stand in world 0 whatever their layer.
    (void)layer;
    const int32_t world = 0;
    if (g_worldSectorGrid != nullptr) {
        g_worldSectorGrid->MakeWorldPosition(out, world, t[0], t[1], t[2]);
    } else {
        *out = WorldPosition{};
        out->local = Vector3{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
    }
    return node;
}
