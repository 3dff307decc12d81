#pragma once
// Penetration queries: which bodies a placed shape penetrates, answered as owner values (the
// bodies' kit user data) or as ContactHit records with the touched surface. Bodies that only
// touch or are apart are not reported. The caller holds the world's read access.
#include "host/kit/kit_math.h"
#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

struct ContactHit {
    float position[3];        // on the penetrated body
    float pushedPosition[3];  // position + normal * distance
    float normal[3];          // out of the penetrated body
    float featureNormal[3];
    int32_t vertexCount;      // 0 to 4; only the first vertexCount vertices are written
    float vertices[4][3];
    uint32_t surfaceAttribute;  // the low half of the surface's shape user data
    uint64_t owner;             // the body's kit user data
};

// The caller's array: ContactHit records or 64-bit owner values; `count` is what was written.
struct PenetrationList {
    int32_t count = 0;
    int32_t capacity = 0;
    void* entries = nullptr;
};

struct PenetrationQuery {
    const kit::World* world = nullptr;
    kit::BodyId excluded = kit::kInvalidBodyId;
    const kit::Shape* shape = nullptr;
    kit::QsTransform transform;  // places the shape in the world
    kit::Vec4 aabbMin;
    kit::Vec4 aabbMax;
    LayerMask mask = 0;
};

// False (count untouched) without entries, with capacity 0, or without world or shape;
// otherwise writes up to `capacity` entries in the kit's hit order and sets the count.
bool CollectPenetrations(const PenetrationQuery& query, PenetrationList* list, bool detailed);
// The same over the kit's broad-phase bodies (every body in the box is tested); detailed only.
bool CollectPenetrationsPerBody(const PenetrationQuery& query, PenetrationList* list);
