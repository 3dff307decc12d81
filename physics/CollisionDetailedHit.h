#pragma once
// The records of the detailed collision queries: a hit with its full contact data and a shape
// placed in the world. Plain values; the caller owns the lists the queries write into.
#include <cstdint>

#include "physics/CollisionFilter.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class CollisionBody;
class SceneNode;

// One hit of a sweep or one contact of an overlap, in the frame of `sector`. For an overlap,
// `point` is the contact and `shapePosition` lies the penetration depth from it against
// `normal` (so point - shapePosition leads the query shape out of the touched body); for a
// sweep, `point` is the contact and `shapePosition` the swept shape's centre at that moment. Surface id, value, colour, filter
// and user value are the hit body's properties for the hit's surface attribute; the colour of
// a cast hit has passed the current map's override.
struct CollisionDetailedHit {
    SceneNode* sector = nullptr;
    CollisionBody* body = nullptr;  // the touched body's owner (null: none)
    uint32_t surfaceColour = 0;
    Vector3 point;
    Vector3 shapePosition;
    Vector3 normal;
    Vector3 faceNormal;
    Vector3 vertices[4];
    int32_t vertexCount = 0;
    uint32_t surfaceAttribute = 0;
    uint32_t surfaceId = 0xFFFFFFFFu;
    float surfaceValue = 0.0f;
    CollisionFilter filter;
    uint64_t userValue = 0;
};

// A shape, where it is and its rotation (Euler angles).
struct PlacedShape {
    ShapeDesc shape;
    WorldPosition position;
    Vector3 rotation;
};
