#pragma once
// SweepHitRecord: where a closest-hit sphere cast writes its first hit: the start's sector node,
// the hit object, the contact point and the swept sphere's centre at the hit, both relative to
// the node. Before a cast it holds no node, no object and the default point twice. A plain value.
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class SceneNode;

struct SweepHitRecord {
    SceneNode* sector = nullptr;
    void* hitObject = nullptr;
    Vector3 contactPoint;
    Vector3 sweepPosition;

    // The place where the swept sphere stopped: the record's node with the sweep position (not
    // the contact point).
    WorldPosition* GetHitPosition(WorldPosition* out) const
    {
        out->sector = sector;
        out->local = sweepPosition;
        return out;
    }
};
