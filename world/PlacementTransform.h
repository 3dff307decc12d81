#pragma once
// PlacementTransform: where a placed item goes. A placement record of type 1 carries a
// translation (three doubles); the item is placed at that point of world 0 and
// attached to the scene node it was given. Any other record (or none) cannot be placed: the
// success flag is cleared. The placed-object subsystem fills in the other record types. Main thread.
#include <cstdint>

struct WorldPosition;
class SceneNode;

struct PlacementRecord {
    static constexpr uint32_t kTranslation = 1;

    uint32_t type = 0;
    uint32_t reserved = 0;
    double translation[3] = {0.0, 0.0, 0.0};
};
static_assert(sizeof(PlacementRecord) == 32, "the translation stands at +8, +16 and +24");

// The scene node to attach the item to; *success is cleared (never set) when it cannot place.
SceneNode* PlacementTransform(uint32_t layer, SceneNode* node, const PlacementRecord* record, WorldPosition* out,
                              bool* success, uint32_t layoutId);
