#include "physics/BodyShapeFill.h"

#include "physics/CollisionResource.h"
#include "physics/ShapeDesc.h"
#include "physics/ShapeDescs.h"
#include "platform/core/Vector3.h"

CollisionFilter MaskCustomFilter(CollisionFilter filter, uint8_t flags)
{
    if ((flags & kCustomShapeTrimLayers) != 0) {
        filter.collideWith &= ~0x81ull;
        filter.membership &= ~0x1C8u;
    }
    if ((flags & kCustomShapeNoLayer1) != 0)
        filter.collideWith &= ~0x2ull;
    if ((flags & kCustomShapeNoLayer2) != 0)
        filter.collideWith &= ~0x4ull;
    return filter;
}

BodyShapeDesc MakePlacedBodyDesc(uint32_t motionKind, const Vector3& at, const Vector3& rotation, float mass,
                                 bool enabled)
{
    BodyShapeDesc desc;
    desc.motionKind = motionKind;
    desc.position[0] = at.x;
    desc.position[1] = at.y;
    desc.position[2] = at.z;
    desc.rotation[0] = rotation.x;
    desc.rotation[1] = rotation.y;
    desc.rotation[2] = rotation.z;
    desc.mass = mass;
    desc.enabled = enabled ? 1 : 0;
    return desc;
}

bool FillPrimitiveBodyShape(const ShapeDesc& shape, float s, BodyShapeDesc* desc)
{
    const ShapeDesc::Params& p = shape.params;
    switch (shape.kind) {
    case ShapeDescKind::Sphere:
        desc->kind = BodyShapeDesc::kSphere;
        desc->params.sphere.radius = p.sphere.radius * s;
        desc->surfaceAttribute = static_cast<uint32_t>(p.sphere.surface);
        return true;
    case ShapeDescKind::Capsule:
        desc->kind = BodyShapeDesc::kCapsule;
        desc->params.capsule.radius = p.capsule.radius * s;
        desc->params.capsule.halfLength = p.capsule.halfLength * s;
        desc->surfaceAttribute = static_cast<uint32_t>(p.capsule.surface);
        return true;
    case ShapeDescKind::Box:
        desc->kind = BodyShapeDesc::kBox;
        for (int i = 0; i < 3; ++i)
            desc->params.box.halfExtents[i] = p.box.halfExtents[i] * s;
        desc->surfaceAttribute = static_cast<uint32_t>(p.box.surface);
        return true;
    case ShapeDescKind::Cylinder:
        desc->kind = BodyShapeDesc::kCylinder;
        desc->params.cylinder.radius = p.cylinder.radius * s;
        desc->params.cylinder.halfHeight = p.cylinder.halfHeight * s;
        desc->params.cylinder.convexRadius = 0.01f;
        desc->params.cylinder.segmentCount = 16;
        desc->surfaceAttribute = static_cast<uint32_t>(p.cylinder.surface);
        return true;
    default:
        return false;
    }
}

bool FillBodyShape(const ShapeDesc& shape, float s, const CustomPartTable& parts,
                   CollisionFilter table[CustomPartTable::kMaxParts], CollisionFilter* filter, BodyShapeDesc* desc)
{
    if (FillPrimitiveBodyShape(shape, s, desc))
        return true;
    const ShapeDesc::Params& p = shape.params;
    switch (shape.kind) {
    case ShapeDescKind::Custom: {
        desc->kind = BodyShapeDesc::kResource;
        desc->params.resource.resource = dynamic_cast<CollisionResource*>(shape.custom);
        for (int i = 0; i < 3; ++i)
            desc->scale[i] = p.custom.scale[i] * s;
        const uint32_t partCount = parts.parts != nullptr ? parts.count : 0;
        const uint32_t count = partCount == 0 ? CustomPartTable::kMaxParts : partCount;
        for (uint32_t i = 0; i < count && i < CustomPartTable::kMaxParts; ++i) {
            CollisionFilter entry = *filter;
            if (partCount != 0 && !parts.defaultFilterForParts && parts.parts[i] != nullptr)
                CollisionFilter::FromTable(
                    entry, static_cast<uint32_t>(static_cast<const CollisionPartRecord*>(parts.parts[i])->filterRow));
            table[i] = MaskCustomFilter(entry, p.custom.flags);
        }
        desc->filterTable = table;
        desc->tableCount = static_cast<int32_t>(count < CustomPartTable::kMaxParts ? count : CustomPartTable::kMaxParts);
        desc->surfaceAttribute = 255;
        *filter = MaskCustomFilter(*filter, p.custom.flags);
        return true;
    }
    case ShapeDescKind::HeightField:
        desc->kind = BodyShapeDesc::kHeightField;
        desc->params.heightField.source = p.heightField.source;
        desc->params.heightField.scale[0] = p.heightField.cellSize * s;
        desc->params.heightField.scale[1] = 1.0f;
        desc->params.heightField.scale[2] = p.heightField.cellSize * s;
        for (int i = 0; i < 3; ++i)
            desc->position[i] += p.heightField.offset[i];
        desc->surfaceAttribute = 255;
        return true;
    default:
        return false;
    }
}
