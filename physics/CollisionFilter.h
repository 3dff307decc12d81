#pragma once
// Collision filters and the words the physics layer packs them into.
//
// CollisionFilterWord (32 bits): bits 0-3 group (0 none), bits 4-29 the 26 layer bits, bit 30
// no body-pair collisions (queries still see the shape), bit 31 disabled for pairs and queries.
// ShapeUserData (64 bits, on every shape the physics layer makes): low half the surface
// attribute that hits report, high half the CollisionFilterWord.
// LayerMask (64 bits): bits 0-15 the layers of world 0, bits 16-41 those of world 1.
#include <cstdint>

using CollisionFilterWord = uint32_t;
using ShapeUserData = uint64_t;
using LayerMask = uint64_t;

constexpr CollisionFilterWord kFilterGroupMask = 0xF;
constexpr CollisionFilterWord kFilterLayerBits = 0x3FFFFFF0;
constexpr CollisionFilterWord kFilterNoPairs = 0x40000000;
constexpr CollisionFilterWord kFilterDisabled = 0x80000000;

// A group, a 32-bit membership mask and a 64-bit collide-with layer mask.
struct CollisionFilter {
    uint32_t group = 0;
    uint32_t membership = 0;
    LayerMask collideWith = 0;

    // Group & 0xF; the collide-with layers of world 0 (shifted left by 10) or else of world 1
    // (shifted right by 16), with membership bits 1-10 ORed into the low ten layer bits.
    CollisionFilterWord ToFilterWord() const;

    // `out` filled from row `rowId` of the collision-filter table: the group, then a membership
    // bit (entry mod 32) for each entry of the row's membership list and a collide-with bit
    // (entry mod 64) for each entry of its collide-with list. A missing table or row, a disabled
    // row, or a list that does not lie inside the row's own record reads as empty.
    static CollisionFilter& FromTable(CollisionFilter& out, uint32_t rowId);
};

// The data table of collision filters.
constexpr uint32_t kCollisionFilterTable = 564;

// Whether two bodies with these words may collide: never with bit 30 or 31 on either side;
// when both have a group, each group's bit must be among the other's layer bits.
bool FilterWordsCollide(CollisionFilterWord a, CollisionFilterWord b);

inline ShapeUserData MakeShapeUserData(uint32_t surfaceAttribute, CollisionFilterWord word)
{
    return static_cast<uint64_t>(surfaceAttribute) | static_cast<uint64_t>(word) << 32;
}
inline CollisionFilterWord FilterWordOf(ShapeUserData data) { return static_cast<CollisionFilterWord>(data >> 32); }
inline uint32_t SurfaceAttributeOf(ShapeUserData data) { return static_cast<uint32_t>(data); }
// Both halves equal.
inline bool ShapeUserDataEquals(ShapeUserData a, ShapeUserData b) { return a == b; }
