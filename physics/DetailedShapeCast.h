#pragma once
// DetailedShapeCast: sweeps a kit shape through one physics world and reports contacts with
// the cast shape's centre at contact and the face that was touched (MoverContact records), a
// bounded number of them, nearest first, repeats removed; optionally one group of layers
// preferred over another. The caller holds the world's read access for the whole call and
// keeps the cast shape alive.
#include "host/kit/kit_query.h"
#include "physics/CollisionFilter.h"
#include "physics/MoverContact.h"

#include <cstdint>

namespace kit {
class Reader;
}

struct DetailedCastRequest {
    kit::Vec4 start;
    kit::Vec4 end;
    const kit::Shape* shape = nullptr;
    // Drop contacts on faces that do not face upwards (face normal y below sin 1 degree).
    uint8_t upward = 0;
    // Drop contacts whose face normal and contact normal are more than 89 degrees apart.
    uint8_t edge = 0;
    // 0: the collector is given the kit's hint 4.
    uint8_t collectorHint = 0;
    LayerMask primaryLayerMask = 0;
    // Further layers whose hits count only until one primary hit is found.
    LayerMask secondaryLayerMask = 0;
    uint8_t priority = 0;
    uint8_t closestBodyOnly = 0;
    // Ignore overlaps at the start that lie above or below the sweep's vertical span.
    uint8_t verticalLimit = 0;
};

struct DetailedCastResult {
    int32_t count = 0;
    int32_t capacity = 0;  // contacts wanted
    MoverContact* contacts = nullptr;
    uint8_t hitsDropped = 0;  // the collector was offered more hits than it kept
};

// True with up to capacity contacts; false for a null reader, and (count 0) when a hit's body
// is gone or has no shape.
bool DetailedShapeCast(const kit::Reader* reader, const DetailedCastRequest& request, DetailedCastResult* result);

// The query word of a layer mask pair (the layer bits of primary | secondary).
CollisionFilterWord DetailedCastWord(LayerMask mask);

// A contact from a hit of the sweep from `start` to `end`: its point and normal, the distance
// along the sweep and the shape's centre there.
void MakeCastContact(kit::Vec4 start, kit::Vec4 end, const kit::QueryHit& hit, MoverContact* out);
// A contact from a closest-points hit of a shape placed at `position`.
void MakeStartContact(kit::Vec4 position, const kit::QueryHit& hit, MoverContact* out);
// Whether the request's upward and edge switches drop a contact with this face normal.
bool DetailedCastDropsContact(const DetailedCastRequest& request, const MoverContact& contact);
