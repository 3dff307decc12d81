#include "physics/ShapeBuilder.h"

#include "host/kit/kit_shape.h"
#include "physics/CollisionResource.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PrimitiveShapeCache.h"
#include "physics/ProceduralShapes.h"
#include "platform/memory/AllocationCalls.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr float kSmallestScale = 1.1920929e-7f;
constexpr float kLargestScale = 1e9f;
// The proxy compound's word: every layer, no group; its child keeps the real word.
constexpr ShapeUserData kProxyCompoundUserData = 0x3FFFFFF000000000ull;

kit::Vec4 Vec(const float v[3]) { return {v[0], v[1], v[2], 0.0f}; }

}  // namespace

void InplaceShapeBuffer::Hold(kit::Shape* shape)
{
    Clear();
    m_shape = shape;
}

void InplaceShapeBuffer::Clear()
{
    if (m_shape != nullptr)
        m_shape->RemoveReference();
    m_shape = nullptr;
}

ShapeBuilder* ShapeBuilder::Create()
{
    Allocator* world = GetPhysicsHeap(PhysicsHeap::World);
    auto* builder = NewWith<ShapeBuilder>(world, 16);
    if (builder == nullptr)
        return nullptr;
    builder->cachingOn = builder->cacheBoxes = builder->cacheSpheres = builder->cacheCapsules = true;
    builder->m_cache = NewWith<PrimitiveShapeCache>(world, 16);
    if (builder->m_cache == nullptr || !builder->m_cache->Start()) {
        builder->cachingOn = false;
        Destroy(builder);
        return nullptr;
    }
    return builder;
}

void ShapeBuilder::Destroy(ShapeBuilder* builder)
{
    if (builder != nullptr)
        DeleteWith(builder, GetPhysicsHeap(PhysicsHeap::World));
}

ShapeBuilder::~ShapeBuilder()
{
    StopCache();
    DeleteWith(m_cache, GetPhysicsHeap(PhysicsHeap::World));
    m_cache = nullptr;
    ReleaseHeightFields(true);
}

void ShapeBuilder::StopCache()
{
    if (m_cache != nullptr)
        m_cache->Stop();
}

void ShapeBuilder::ReleaseUnused()
{
    if (m_cache != nullptr)
        m_cache->ReleaseUnused();
    ReleaseHeightFields(false);
}

bool ShapeBuilder::HoldsAnything()
{
    {
        std::lock_guard<std::mutex> hold(m_heightFieldLock);
        if (!m_heightFields.empty())
            return true;
    }
    return m_cache != nullptr && m_cache->HoldsAnything();
}

kit::Shape* ShapeBuilder::BuildBox(kit::Vec4 halfExtents, ShapeUserData userData)
{
    kit::Shape* box = kit::MakeBox(halfExtents);
    if (box != nullptr)
        box->SetUserData(userData);
    return box;
}

kit::Shape* ShapeBuilder::CreateSphere(float radius, ShapeUserData userData)
{
    if (cachingOn && cacheSpheres && m_cache != nullptr)
        if (kit::Shape* cached = m_cache->GetSphere(kit::Vec4(), radius, userData))
            return cached;
    kit::Shape* sphere = kit::MakeSphere(radius);
    if (sphere != nullptr)
        sphere->SetUserData(userData);
    return sphere;
}

kit::Shape* ShapeBuilder::CreateCapsule(kit::Vec4 a, kit::Vec4 b, float radius, ShapeUserData userData)
{
    if (cachingOn && cacheCapsules && m_cache != nullptr)
        if (kit::Shape* cached = m_cache->GetCapsule(a, b, radius, userData))
            return cached;
    kit::Shape* capsule = kit::MakeCapsule(a, b, radius);
    if (capsule != nullptr)
        capsule->SetUserData(userData);
    return capsule;
}

kit::Shape* ShapeBuilder::CreateBoxFromPartDesc(const PartShapeDesc& desc, ShapeUserData userData)
{
    const kit::Vec4 half = Vec(desc.params.box.halfExtents);
    if (cachingOn && cacheBoxes && m_cache != nullptr)
        if (kit::Shape* cached = m_cache->GetBox(half, 0.0f, userData))
            return cached;
    return BuildBox(half, userData);
}

kit::Shape* ShapeBuilder::CreateMoverShape(const MoverShapeParams& p, ShapeUserData userData, float offset)
{
    if (p.kind == MoverShapeParams::kCapsule) {
        kit::Shape* capsule =
            kit::MakeCapsule(kit::Vec4(0, p.halfHeight + offset, 0), kit::Vec4(0, -p.halfHeight + offset, 0), p.radius);
        if (capsule != nullptr)
            capsule->SetUserData(userData);
        return capsule;
    }
    if (p.kind == MoverShapeParams::kCylinder)
        return CreateCylinderShape(p.halfHeight, p.radius, p.convexRadius, p.segmentCount, userData, offset);
    return nullptr;
}

template <class Desc, class BuildChild>
kit::Shape* ShapeBuilder::BuildCompound(const Desc* children, int32_t count, ShapeUserData userData, BuildChild&& build)
{
    if (count < 0 || (count > 0 && children == nullptr))
        return nullptr;
    std::vector<kit::CompoundInstance> instances;
    instances.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Desc& child = children[i];
        const ShapeUserData childData = MakeShapeUserData(child.childSurfaceAttribute, child.childFilter.ToFilterWord());
        kit::Shape* shape = build(child, childData);
        if (shape == nullptr)
            continue;
        kit::CompoundInstance instance;
        instance.shape = shape;
        instance.transform.translation = Vec(child.position);
        instance.transform.rotation = EulerToQuaternion({child.rotation[0], child.rotation[1], child.rotation[2]});
        instances.push_back(instance);
    }
    kit::Shape* compound = kit::MakeCompound(instances.data(), static_cast<int>(instances.size()));
    if (compound != nullptr)
        compound->SetUserData(userData);
    // The compound holds its own references.
    for (const kit::CompoundInstance& instance : instances)
        instance.shape->RemoveReference();
    return compound;
}

kit::Shape* ShapeBuilder::BuildResourceShape(const BodyShapeDesc& desc, ShapeUserData userData, bool cached)
{
    for (float s : desc.scale) {
        const float magnitude = std::fabs(s);
        if (!(magnitude >= kSmallestScale && magnitude <= kLargestScale))
            return nullptr;
    }
    const CollisionResource* resource = desc.params.resource.resource;
    if (resource == nullptr || resource->State() != CollisionResource::kStateLoaded || resource->Provider() == nullptr)
        return nullptr;
    const CollisionFilterWord word = FilterWordOf(userData);
    return cached ? resource->Provider()->CreateCachedShape(word, desc, *this) : resource->Provider()->CreateShape(word, desc);
}

kit::Shape* ShapeBuilder::BuildProxy(const BodyShapeDesc& desc, ShapeUserData userData)
{
    CollisionFilterWord word = FilterWordOf(userData) & 0x3FFFFFFF;
    if (desc.params.proxy.mover.controllerKind == 0)
        word |= kFilterNoPairs;
    if (desc.params.proxy.disabled != 0)
        word |= kFilterDisabled;
    kit::Shape* mover = CreateMoverShape(desc.params.proxy.mover.shape, MakeShapeUserData(SurfaceAttributeOf(userData), word), 0.0f);
    if (mover == nullptr)
        return nullptr;
    kit::CompoundInstance instance;
    instance.shape = mover;
    kit::Shape* compound = kit::MakeCompound(&instance, 1);
    mover->RemoveReference();
    if (compound != nullptr)
        compound->SetUserData(kProxyCompoundUserData);
    return compound;
}

kit::Shape* ShapeBuilder::Build(const BodyShapeDesc& desc, ShapeUserData userData, bool cached)
{
    const auto& p = desc.params;
    switch (desc.kind) {
    case BodyShapeDesc::kHeightField:
        return BuildHeightField(desc, userData);
    case BodyShapeDesc::kBox: {
        const kit::Vec4 half = Vec(p.box.halfExtents);
        if (cached && cachingOn && cacheBoxes && m_cache != nullptr)
            if (kit::Shape* box = m_cache->GetBox(half, 0.0f, userData))
                return box;
        return BuildBox(half, userData);
    }
    case BodyShapeDesc::kSphere:
        if (!cached) {
            kit::Shape* sphere = kit::MakeSphere(p.sphere.radius);
            if (sphere != nullptr)
                sphere->SetUserData(userData);
            return sphere;
        }
        return CreateSphere(p.sphere.radius, userData);
    case BodyShapeDesc::kCapsule: {
        const kit::Vec4 a(0, p.capsule.halfLength, 0), b(0, -p.capsule.halfLength, 0);
        if (!cached) {
            kit::Shape* capsule = kit::MakeCapsule(a, b, p.capsule.radius);
            if (capsule != nullptr)
                capsule->SetUserData(userData);
            return capsule;
        }
        return CreateCapsule(a, b, p.capsule.radius, userData);
    }
    case BodyShapeDesc::kWall:
        return CreateWallShape(p.wall.faceMode, p.wall.pointCount, p.wall.points, p.wall.heightAbove, p.wall.depthBelow,
                               userData);
    case BodyShapeDesc::kRangedWall:
        return CreateRangedWallShape(p.rangedWall.faceMode, p.rangedWall.pointCount, p.rangedWall.points,
                                     p.rangedWall.ranges, userData);
    case BodyShapeDesc::kResource:
        return BuildResourceShape(desc, userData, cached);
    case BodyShapeDesc::kCylinder:
        return CreateCylinderShape(p.cylinder.halfHeight, p.cylinder.radius, p.cylinder.convexRadius, p.cylinder.segmentCount,
                                   userData, 0.0f);
    case BodyShapeDesc::kProxy:
        return BuildProxy(desc, userData);
    case BodyShapeDesc::kCompound:
        return BuildCompound(p.compound.children, p.compound.childCount, userData,
                             [&](const BodyShapeDesc& child, ShapeUserData data) { return Build(child, data, cached); });
    default:
        return nullptr;
    }
}

kit::Shape* ShapeBuilder::CreateShape(const BodyShapeDesc& desc, ShapeUserData userData) { return Build(desc, userData, false); }

kit::Shape* ShapeBuilder::CreateShapeCached(const BodyShapeDesc& desc, ShapeUserData userData)
{
    return Build(desc, userData, true);
}

kit::Shape* ShapeBuilder::CreatePartShape(const PartShapeDesc& desc, ShapeUserData userData)
{
    const auto& p = desc.params;
    switch (desc.kind) {
    case PartShapeDesc::kBox:
        return CreateBoxFromPartDesc(desc, userData);
    case PartShapeDesc::kSphere:
        return CreateSphere(p.sphere.radius, userData);
    case PartShapeDesc::kCapsule:
        return CreateCapsule(kit::Vec4(0, p.capsule.halfLength, 0), kit::Vec4(0, -p.capsule.halfLength, 0), p.capsule.radius,
                             userData);
    case PartShapeDesc::kSector:
        return CreateSectorShape(p.sector.radius, p.sector.halfHeight, p.sector.angleDegrees, userData);
    case PartShapeDesc::kCylinder:
        return CreateCylinderShape(p.cylinder.halfHeight, p.cylinder.radius, p.cylinder.convexRadius, p.cylinder.segmentCount,
                                   userData, 0.0f);
    case PartShapeDesc::kCompound:
        return BuildCompound(p.compound.children, p.compound.childCount, userData,
                             [&](const PartShapeDesc& child, ShapeUserData data) { return CreatePartShape(child, data); });
    default:
        return nullptr;
    }
}

kit::Shape* ShapeBuilder::CreatePartShapeInBuffer(const PartShapeDesc& desc, ShapeUserData userData, InplaceShapeBuffer& buffer)
{
    if (desc.kind != PartShapeDesc::kSphere && desc.kind != PartShapeDesc::kCapsule)
        return CreatePartShape(desc, userData);
    if (!buffer.HasStorage())
        return nullptr;
    const auto& p = desc.params;
    kit::Shape* shape = desc.kind == PartShapeDesc::kSphere
                            ? kit::MakeSphere(p.sphere.radius)
                            : kit::MakeCapsule(kit::Vec4(0, p.capsule.halfLength, 0), kit::Vec4(0, -p.capsule.halfLength, 0),
                                               p.capsule.radius);
    if (shape == nullptr)
        return nullptr;
    shape->SetUserData(userData);
    buffer.Hold(shape);
    return shape;
}
