#pragma once
// ShapeDesc: how gameplay code describes the shape of a collision object: a kind and its
// parameters, and for a custom shape a reference to the object holding the loaded collision
// resource. A plain value owned by its collision object; every setter first releases the custom
// object it held. Compound setters allocate the child arrays from the shared allocator and
// never free arrays the description held before: the owner of a compound description frees
// them (FreeCompoundArrays). Not thread-safe.
#include "physics/CollisionFilter.h"

#include <cstdint>

class HeightSampleSource;
class RefCountedObject;
struct BodyShapeDesc;
struct PartShapeDesc;

// The surface properties of one compound child, found by the child's index.
struct ShapeChildProperties {
    uint32_t surfaceId = 0;
    float surfaceValue = 0.0f;
    uint32_t surfaceColour = 0xFFFFFFFFu;
    CollisionFilter filter;
    uint64_t userValue = 0;
};

enum class ShapeDescKind : int32_t {
    None = 0,
    Sphere = 1,
    Capsule = 2,
    Box = 3,
    Cylinder = 4,
    Sector = 5,
    Custom = 6,
    HeightField = 7,
    Wall = 8,
    Compound = 9,
    RangedWall = 11,
};

// Bits of a custom shape's flag byte.
constexpr uint8_t kCustomShapeTrimLayers = 0x1;   // collide-with 0 and 7, membership 3, 6, 7, 8 off
constexpr uint8_t kCustomShapeNoLayer1 = 0x2;
constexpr uint8_t kCustomShapeMarkParts = 0x4;     // part user values get 0x100
constexpr uint8_t kCustomShapePhysicsFlag = 0x8;
constexpr uint8_t kCustomShapeNoLayer2 = 0x10;

struct ShapeDesc {
    RefCountedObject* custom = nullptr;
    ShapeDescKind kind = ShapeDescKind::None;
    union Params {
        uint8_t raw[32];
        struct { float radius; int32_t surface; } sphere;
        struct { float radius; float halfLength; int32_t surface; } capsule;
        struct { float halfExtents[3]; int32_t surface; } box;
        struct { float radius; float halfHeight; int32_t surface; } cylinder;
        struct { float radius; float halfHeight; float angleDegrees; } sector;
        struct { float scale[3]; uint8_t flags; } custom;
        struct { float offset[3]; float cellSize; HeightSampleSource* source; } heightField;
        struct { int32_t count; void* children; ShapeChildProperties* properties; } compound;
    } params{};

    ShapeDesc() = default;
    ~ShapeDesc();
    ShapeDesc(const ShapeDesc& other) { Assign(other); }
    ShapeDesc& operator=(const ShapeDesc& other) { Assign(other); return *this; }

    // A copy of another description (the custom object shared, compound arrays shared).
    void Assign(const ShapeDesc& other);

    bool SetSphere(float radius, int32_t surface);
    bool SetCapsule(float radius, float halfLength, int32_t surface);
    bool SetBox(const float* halfExtents, int32_t surface);
    bool SetCylinder(float radius, float halfHeight, int32_t surface);
    // The new object gains a reference before the old one loses its own, so setting the held
    // object again keeps it alive. Bits 0-4 of the flag byte come from a-e; 5-7 stay.
    bool SetCustomShape(RefCountedObject* object, const float* scale, bool a, bool b, bool c, bool d, bool e);
    bool SetHeightField(const float* offset, float cellSize, HeightSampleSource* source);
    bool SetEmptyCompound();
    // `count` BodyShapeDesc children and property records; a failed allocation leaves that array
    // null with the count stored.
    bool SetCompound(int32_t count);
    // The same with PartShapeDesc children.
    bool SetPartCompound(int32_t count);

    BodyShapeDesc* BodyChildren() const { return static_cast<BodyShapeDesc*>(params.compound.children); }
    PartShapeDesc* PartChildren() const { return static_cast<PartShapeDesc*>(params.compound.children); }
    // Frees a compound's arrays (the child kind as set) and leaves an empty compound.
    void FreeCompoundArrays(bool partChildren);

private:
    void ReleaseCustom();
};

// The byte size of `count` records of `size` bytes; the largest size value when the product
// does not fit, so that an allocation of it fails.
uint64_t CheckedArrayBytes(int32_t count, uint64_t size);

// The part-shape kind and sizes of a sphere, capsule, box, cylinder (convex radius 0.01, 16
// segments) or sector prism, with the description's surface value; false (out unchanged) for
// any other kind. Position, rotation and flags are left to the caller.
bool ToPartShapeDesc(const ShapeDesc& shape, PartShapeDesc* out);
