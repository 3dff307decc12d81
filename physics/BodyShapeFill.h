#pragma once
// The body description of a collision object's ShapeDesc, shared by the deferred bodies and the
// multi-part bodies: sizes scaled by the object's uniform scale, a custom shape's filter table
// built from its part records, a height field's cell scale and offset; and the description's
// head (motion kind, place, mass, enabled byte), shared with the character proxies.
#include <cstdint>

#include "physics/CollisionFilter.h"

struct BodyShapeDesc;
struct ShapeDesc;
struct Vector3;

// A caller-owned part record of a custom-shape body (read only): the properties of one part.
struct CollisionPartRecord {
    uint32_t surfaceId = 0;
    int32_t filterRow = 0;  // a row of the collision-filter table
    uint64_t word0 = 0;
    uint64_t userValue = 0;
    uint64_t word1 = 0;
    uint32_t surfaceColour = 0xFFFFFFFFu;
    uint32_t word2 = 0;
    float surfaceValue = 0.0f;
};

// The filter masked by a custom shape's flag bits 0 (collide-with 0 and 7, membership 3, 6, 7
// and 8 off), 1 (collide-with 1 off) and 4 (collide-with 2 off).
CollisionFilter MaskCustomFilter(CollisionFilter filter, uint8_t flags);

// What a custom shape's filter table is built from: up to 8 part records (null with count 0:
// eight entries of the default filter) and whether every part takes the default filter.
struct CustomPartTable {
    static constexpr uint32_t kMaxParts = 8;
    const void* const* parts = nullptr;
    uint32_t count = 0;
    bool defaultFilterForParts = false;
};

// A description with its head filled: motion kind, place, Euler angles, mass and whether the
// body starts in the world.
BodyShapeDesc MakePlacedBodyDesc(uint32_t motionKind, const Vector3& at, const Vector3& rotation, float mass,
                                 bool enabled);
// Fills the kind, sizes and surface attribute of a sphere, capsule, box or cylinder (a
// cylinder with convex radius 0.01 and 16 segments); false (desc unchanged) for other kinds.
bool FillPrimitiveBodyShape(const ShapeDesc& shape, float scale, BodyShapeDesc* desc);
// The primitives, then a custom shape (its filter table written into `table`, which must
// outlive the description; *filter masked by the shape's flags) and a height field (its offset
// added to the description's position). False for the kinds that make no body this way.
bool FillBodyShape(const ShapeDesc& shape, float scale, const CustomPartTable& parts,
                   CollisionFilter table[CustomPartTable::kMaxParts], CollisionFilter* filter, BodyShapeDesc* desc);
