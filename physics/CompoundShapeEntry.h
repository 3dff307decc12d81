#pragma once
// CompoundShapeEntry: one child of a compound collision volume as its maker describes it: the
// child's shape and its pose (position and Euler rotation) in the volume's frame. A plain value;
// the shape's custom object, if any, is shared with the caller's description.
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"

struct CompoundShapeEntry {
    ShapeDesc shape;
    Vector3 position;
    Vector3 rotation;
};
