#include "physics/ShapeDesc.h"

#include "physics/ShapeDescs.h"
#include "platform/core/RefCountedObject.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemorySystem.h"

#include <cstring>
#include <limits>
#include <new>

uint64_t CheckedArrayBytes(int32_t count, uint64_t size)
{
    if (count < 0)
        return std::numeric_limits<uint64_t>::max();
    const uint64_t n = static_cast<uint64_t>(count);
    if (size != 0 && n > std::numeric_limits<uint64_t>::max() / size)
        return std::numeric_limits<uint64_t>::max();
    return n * size;
}

namespace {

template <class Child>
Child* MakeShapeChildren(int32_t count)
{
    const uint64_t bytes = CheckedArrayBytes(count, sizeof(Child));
    if (bytes == 0 || bytes == std::numeric_limits<uint64_t>::max())
        return nullptr;
    auto* children = static_cast<Child*>(AllocateMemory(bytes, GetDefaultSharedAllocator(), 8));
    if (children == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        new (&children[i]) Child();
    return children;
}

ShapeChildProperties* MakeShapeChildProperties(int32_t count)
{
    return MakeShapeChildren<ShapeChildProperties>(count);
}

}  // namespace

ShapeDesc::~ShapeDesc()
{
    ReleaseCustom();
}

void ShapeDesc::ReleaseCustom()
{
    if (custom != nullptr)
        custom->Release();
    custom = nullptr;
}

void ShapeDesc::Assign(const ShapeDesc& other)
{
    if (this == &other)
        return;
    if (other.custom != nullptr)
        other.custom->AddRef();
    ReleaseCustom();
    custom = other.custom;
    kind = other.kind;
    params = other.params;
}

bool ShapeDesc::SetSphere(float radius, int32_t surface)
{
    ReleaseCustom();
    kind = ShapeDescKind::Sphere;
    params.sphere = {radius, surface};
    return true;
}

bool ShapeDesc::SetCapsule(float radius, float halfLength, int32_t surface)
{
    ReleaseCustom();
    kind = ShapeDescKind::Capsule;
    params.capsule = {radius, halfLength, surface};
    return true;
}

bool ShapeDesc::SetBox(const float* halfExtents, int32_t surface)
{
    ReleaseCustom();
    kind = ShapeDescKind::Box;
    params.box = {{halfExtents[0], halfExtents[1], halfExtents[2]}, surface};
    return true;
}

bool ShapeDesc::SetCylinder(float radius, float halfHeight, int32_t surface)
{
    ReleaseCustom();
    kind = ShapeDescKind::Cylinder;
    params.cylinder = {radius, halfHeight, surface};
    return true;
}

bool ShapeDesc::SetCustomShape(RefCountedObject* object, const float* scale, bool a, bool b, bool c, bool d, bool e)
{
    // The flag byte keeps bits 5-7 even when the kind changes to a custom shape.
    const uint8_t kept = kind == ShapeDescKind::Custom ? static_cast<uint8_t>(params.custom.flags & 0xE0) : 0;
    if (object != nullptr)
        object->AddRef();
    ReleaseCustom();
    custom = object;
    kind = ShapeDescKind::Custom;
    params.custom.scale[0] = scale[0];
    params.custom.scale[1] = scale[1];
    params.custom.scale[2] = scale[2];
    params.custom.flags = static_cast<uint8_t>(kept | (a ? 0x1 : 0) | (b ? 0x2 : 0) | (c ? 0x4 : 0) | (d ? 0x8 : 0) |
                                               (e ? 0x10 : 0));
    return true;
}

bool ShapeDesc::SetHeightField(const float* offset, float cellSize, HeightSampleSource* source)
{
    ReleaseCustom();
    kind = ShapeDescKind::HeightField;
    params.heightField = {{offset[0], offset[1], offset[2]}, cellSize, source};
    return true;
}

bool ShapeDesc::SetEmptyCompound()
{
    ReleaseCustom();
    kind = ShapeDescKind::Compound;
    params.compound = {0, nullptr, nullptr};
    return true;
}

bool ShapeDesc::SetCompound(int32_t count)
{
    ReleaseCustom();
    kind = ShapeDescKind::Compound;
    BodyShapeDesc* children = MakeShapeChildren<BodyShapeDesc>(count);
    for (int32_t i = 0; children != nullptr && i < count; ++i) {
        children[i].motionKind = 1;
        children[i].mass = 100.0f;
        children[i].surfaceAttribute = 255;
        children[i].enabled = 1;
    }
    params.compound = {count, children, MakeShapeChildProperties(count)};
    return true;
}

bool ShapeDesc::SetPartCompound(int32_t count)
{
    ReleaseCustom();
    kind = ShapeDescKind::Compound;
    PartShapeDesc* children = MakeShapeChildren<PartShapeDesc>(count);
    for (int32_t i = 0; children != nullptr && i < count; ++i) {
        children[i].surfaceAttribute = 255;
        children[i].flags = 1;  // added to the world
    }
    params.compound = {count, children, MakeShapeChildProperties(count)};
    return true;
}

void ShapeDesc::FreeCompoundArrays(bool partChildren)
{
    if (kind != ShapeDescKind::Compound)
        return;
    const int32_t count = params.compound.count;
    if (params.compound.children != nullptr)
        FreeMemory(params.compound.children,
                   CheckedArrayBytes(count, partChildren ? sizeof(PartShapeDesc) : sizeof(BodyShapeDesc)),
                   GetDefaultSharedAllocator());
    if (params.compound.properties != nullptr)
        FreeMemory(params.compound.properties, CheckedArrayBytes(count, sizeof(ShapeChildProperties)),
                   GetDefaultSharedAllocator());
    params.compound = {0, nullptr, nullptr};
}

bool ToPartShapeDesc(const ShapeDesc& s, PartShapeDesc* out)
{
    switch (s.kind) {
    case ShapeDescKind::Sphere:
        out->kind = PartShapeDesc::kSphere;
        out->params.sphere.radius = s.params.sphere.radius;
        out->surfaceAttribute = static_cast<uint32_t>(s.params.sphere.surface);
        return true;
    case ShapeDescKind::Capsule:
        out->kind = PartShapeDesc::kCapsule;
        out->params.capsule.radius = s.params.capsule.radius;
        out->params.capsule.halfLength = s.params.capsule.halfLength;
        out->surfaceAttribute = static_cast<uint32_t>(s.params.capsule.surface);
        return true;
    case ShapeDescKind::Box:
        out->kind = PartShapeDesc::kBox;
        std::memcpy(out->params.box.halfExtents, s.params.box.halfExtents, sizeof(out->params.box.halfExtents));
        out->surfaceAttribute = static_cast<uint32_t>(s.params.box.surface);
        return true;
    case ShapeDescKind::Cylinder:
        out->kind = PartShapeDesc::kCylinder;
        out->params.cylinder.radius = s.params.cylinder.radius;
        out->params.cylinder.halfHeight = s.params.cylinder.halfHeight;
        out->params.cylinder.convexRadius = 0.01f;
        out->params.cylinder.segmentCount = 16;
        out->surfaceAttribute = static_cast<uint32_t>(s.params.cylinder.surface);
        return true;
    case ShapeDescKind::Sector:
        out->kind = PartShapeDesc::kSector;
        out->params.sector.radius = s.params.sector.radius;
        out->params.sector.halfHeight = s.params.sector.halfHeight;
        out->params.sector.angleDegrees = s.params.sector.angleDegrees;
        return true;
    default:
        return false;
    }
}
