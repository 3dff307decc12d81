#pragma once
// CastRequest and CastHit: the input and output records of the physics query interface's casts.
// Positions and directions are in the caller's frame: a sector node (null: world space) plus a
// position and Euler rotation in the node's space.
#include "physics/CollisionFilter.h"
#include "platform/core/Vector3.h"

#include <cstdint>

class SceneNode;

// Asked once per hit owner by the array casts: 1 skips the owner.
class CastOwnerFilter {
public:
    virtual ~CastOwnerFilter() = default;
    virtual int32_t Skip(void* owner) const = 0;
};

struct CastRequest {
    SceneNode* frameNode = nullptr;
    Vector3 framePosition;
    Vector3 frameRotation;
    Vector3 start;
    Vector3 end;
    LayerMask layerMask = 0;
    // Further layers whose hits rank after those of layerMask.
    LayerMask secondaryLayerMask = 0;
    const CastOwnerFilter* ownerFilter = nullptr;
    // Below 1.1920929e-7 in size a ray; otherwise a sphere of this radius is swept.
    float radius = 0.0f;
    // Bits 1-10 join the query word's layer bits 4-13 when world 0 is queried.
    uint32_t membershipMask = 0;
    // Only the hits on the nearest hit's body remain.
    uint8_t closestBodyOnly = 0;
    uint8_t collectorHint = 0;
};

struct CastHit {
    Vector3 point;
    Vector3 shapePosition;  // the cast shape's centre when it touches; the point for a ray
    Vector3 normal;
    Vector3 faceNormal;
    int32_t vertexCount = 0;
    Vector3 vertices[4];
    uint32_t surfaceAttribute = 0;
    uint8_t supportFlag = 0;
    void* owner = nullptr;
};

struct CastOwnerArray {
    int32_t count = 0;
    int32_t capacity = 0;
    void** owners = nullptr;
};

struct CastHitArray {
    int32_t count = 0;
    int32_t capacity = 0;
    CastHit* hits = nullptr;
};

// The query word of a cast: the layer bits of layerMask | secondaryLayerMask, with the
// membership bits 1-10 added for a world-0 query.
CollisionFilterWord CastQueryWord(const CastRequest& request);
