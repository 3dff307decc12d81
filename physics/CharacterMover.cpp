#include "physics/CharacterMover.h"

#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/ShapeBuilder.h"
#include "physics/SupportQuery.h"
#include "physics/SweepQuery.h"
#include "platform/memory/AllocationCalls.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<uint8_t> g_moverGroundHold{0};

template <class T, class... Args>
T* NewMoverObject(Args&&... args)
{
    T* object = NewWith<T>(GetPhysicsHeap(PhysicsHeap::General), 16, std::forward<Args>(args)...);
    if (object != nullptr)
        object->m_allocationSize = sizeof(T);
    return object;
}

template <class T>
void DeleteMoverObject(T* object)
{
    if (object == nullptr)
        return;
    const uint32_t size = object->m_allocationSize;
    object->~T();
    FreeMemory(object, size, GetPhysicsHeap(PhysicsHeap::General));
}

}  // namespace

void SetMoverGroundHold(bool on) { g_moverGroundHold.store(on ? 1 : 0, std::memory_order_relaxed); }
bool MoverGroundHold() { return g_moverGroundHold.load(std::memory_order_relaxed) != 0; }

CharacterMover::CharacterMover(PhysicsWorldPair* worlds, ShapeBuilder* builder, int32_t kind)
    : m_worlds(worlds), m_builder(builder), m_kind(kind), m_features(worlds, 0)
{
    m_params.shape.kind = 0;
    m_params.shape.convexRadius = 0.01f;
    m_params.shape.segmentCount = 16;
    m_geometry.SetParams(m_params.shape);
}

CharacterMover::~CharacterMover()
{
    DestroyQueries();
    if (m_hull != nullptr)
        FreeMemory(m_hull, static_cast<uint64_t>(m_hullCapacity) * sizeof(kit::Vec4), GetPhysicsHeap(PhysicsHeap::General));
}

bool CharacterMover::CreateQueries(const MoverParams& params)
{
    if (params.shape.kind == MoverShapeParams::kCapsule) {
        m_support = NewMoverObject<CapsuleSupportQuery>(m_worlds, m_builder);
        if (m_support != nullptr)
            m_sweep = NewMoverObject<CapsuleSweepQuery>(m_worlds, m_builder);
    } else if (params.shape.kind == MoverShapeParams::kCylinder) {
        m_support = NewMoverObject<CylinderSupportQuery>(m_worlds, m_builder);
        if (m_support != nullptr)
            m_sweep = NewMoverObject<CylinderSweepQuery>(m_worlds, m_builder);
    }
    if (m_support == nullptr || m_sweep == nullptr) {
        DestroyQueries();
        return false;
    }
    m_support->Link(&m_planes, &m_features);
    m_sweep->Link(&m_planes, &m_features);
    return true;
}

void CharacterMover::DestroyQueries()
{
    DeleteMoverObject(m_sweep);
    m_sweep = nullptr;
    DeleteMoverObject(m_support);
    m_support = nullptr;
}

void CharacterMover::StoreParams(const MoverParams& params)
{
    m_params = params;
    const kit::Vec4 centre = m_geometry.centre;
    const HullVertexList hull = m_geometry.hull;
    m_geometry.SetParams(params.shape);
    m_geometry.centre = centre;
    m_geometry.hull = hull;
    if (m_support != nullptr)
        m_support->SetParams(params, hull);
    if (m_sweep != nullptr)
        m_sweep->SetParams(params, hull);
}

bool CharacterMover::KeepHullVertices(const kit::Shape* shape)
{
    DropHullVertices();
    if (shape == nullptr || !shape->IsConvex())
        return true;
    const std::vector<kit::Vec4>& points = shape->HullVertices();
    const int32_t count = static_cast<int32_t>(points.size());
    if (count > m_hullCapacity) {
        Allocator* heap = GetPhysicsHeap(PhysicsHeap::General);
        const int32_t capacity = std::max(count, m_hullCapacity * 2);
        auto* grown = static_cast<kit::Vec4*>(AllocateMemory(static_cast<uint64_t>(capacity) * sizeof(kit::Vec4), heap, 16));
        if (grown == nullptr)
            return false;
        if (m_hull != nullptr)
            FreeMemory(m_hull, static_cast<uint64_t>(m_hullCapacity) * sizeof(kit::Vec4), heap);
        m_hull = grown;
        m_hullCapacity = capacity;
    }
    for (int32_t i = 0; i < count; ++i)
        m_hull[i] = kit::Vec4(points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y,
                              points[static_cast<size_t>(i)].z, 0.0f);
    m_geometry.hull = HullVertexList{count > 0 ? m_hull : nullptr, count};
    return true;
}

void CharacterMover::DropHullVertices() { m_geometry.hull = HullVertexList{}; }

bool CharacterMover::HoldGround(const MoverStepInput& input, MoverStepOutput* output, bool found)
{
    if (!MoverGroundHold() || input.keepGrounded == 0 || supportCheckRequested != 0)
        return found;
    if (found) {
        m_saved = input;
        return true;
    }
    if (supported == 0)
        return false;
    // Back to where the mover last stood supported, and probed again from there.
    output->CopyFrom(m_saved);
    return m_support->FindSupport(m_saved.rising == 0 && supported != 0, m_saved, output);
}

bool CharacterMover::SettleAfterSlide(const MoverStepInput& input, MoverStepOutput* output, bool slid)
{
    (void)slid;
    if (MoverGroundHold() || input.keepGrounded == 0 || supported == 0)
        return false;
    output->velocity = kit::Vec4();
    return true;
}

void CharacterMover::WriteSupportInfo(bool found)
{
    const MoverContact* contact = found ? &m_support->Support() : m_support->FindDownFacingContact();
    SupportInfo info;
    if (contact != nullptr) {
        info.surfaceAttribute = 0;
        {
            PhysicsWorldReadAccess access(0);
            const kit::Reader* reader = access.GetReader();
            uint64_t data = 0;
            if (reader != nullptr && (reader->Flags(contact->body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) != 0 &&
                m_features.GetHitSurfaceData(contact->body, contact->point, contact->feature, &data))
                info.surfaceAttribute = static_cast<uint32_t>(data);
        }
        m_geometry.centre = contact->shapeCentre;
        MoverClosestPoints closest;
        if (m_geometry.ClosestToFeature(*contact, &closest)) {
            info.point[0] = closest.point.x;
            info.point[1] = closest.point.y;
            info.point[2] = closest.point.z;
            info.normal[0] = closest.normal.x;
            info.normal[1] = closest.normal.y;
            info.normal[2] = closest.normal.z;
            info.separation = closest.separation;
        }
        info.supported = found ? 1 : 0;
    }
    m_supportInfo = info;
}

bool CharacterMover::UpdateSupport(const MoverStepInput& input, MoverStepOutput* output, bool collectPlanes)
{
    output->CopyFrom(input);
    bool found = m_support->FindSupport(IsGrounded(input), input, output);
    if (input.rising == 0 && m_support->ContactCount() > 0)
        found = HoldGround(input, output, found);
    if (found) {
        if (collectPlanes)
            m_sweep->CollectStepPlanes(output->centre, m_support->Support());
    } else {
        m_support->RecordNearbyPlanes(output->centre);
    }
    WriteSupportInfo(found);
    supported = found ? 1 : 0;
    return found;
}

bool CharacterMover::CheckSupportCommon(const MoverStepInput& input, MoverStepOutput* output, bool* ranUpdate)
{
    *ranUpdate = false;
    if (m_support == nullptr || m_sweep == nullptr) {
        output->CopyFrom(input);
        return false;
    }
    if (input.level == 4 && input.velocity.Length3() < kSmallestDimension) {
        output->CopyFrom(input);
        return false;
    }
    uint32_t flags = 0;
    {
        PhysicsWorldReadAccess access(0);
        if (const kit::Reader* reader = access.GetReader())
            flags = reader->Flags(input.ownBody);
    }
    if ((flags & (kit::kBodyIsStatic | kit::kBodyIsActive)) != 0 || supported == 0) {
        *ranUpdate = true;
        return true;
    }
    output->CopyFrom(input);
    return false;
}

// ---------------------------------------------------------------------------------------------

HullMover::~HullMover() { ReleaseShape(); }

bool HullMover::BuildShape(const MoverParams& params)
{
    kit::Shape* shape = ShapeBuilder::CreateMoverShape(params.shape, 0, 0.0f);
    if (shape == nullptr)
        return false;
    if (!KeepHullVertices(shape)) {
        shape->RemoveReference();
        return false;
    }
    m_shape = shape;
    m_support->SetShape(shape);
    m_sweep->SetShape(shape);
    return true;
}

void HullMover::ReleaseShape()
{
    DropHullVertices();
    if (m_shape != nullptr) {
        m_shape->RemoveReference();
        m_shape = nullptr;
    }
    if (m_support != nullptr)
        m_support->SetShape(nullptr);
    if (m_sweep != nullptr)
        m_sweep->SetShape(nullptr);
}

bool HullMover::Initialize(const MoverParams& params)
{
    if (!CreateQueries(params))
        return false;
    if (!BuildShape(params)) {
        DestroyQueries();
        return false;
    }
    StoreParams(params);
    return true;
}

void HullMover::Shutdown()
{
    ReleaseShape();
    DestroyQueries();
}

bool HullMover::SetParams(const MoverParams& params)
{
    if (params.shape.kind != m_params.shape.kind || m_support == nullptr) {
        ReleaseShape();
        DestroyQueries();
        if (!CreateQueries(params))
            return false;
    }
    ReleaseShape();
    if (!BuildShape(params)) {
        DestroyQueries();
        return false;
    }
    StoreParams(params);
    return true;
}

bool HullMover::Step(const MoverStepInput& input, MoverStepOutput* output)
{
    output->CopyFrom(input);
    if (m_support == nullptr || m_sweep == nullptr)
        return false;
    if (supportCheckRequested != 0)
        UpdateSupport(input, output, true);
    const bool slid = m_sweep->Slide(IsGrounded(input), input.followSupportPlane != 0, m_support->Support(), input, output);
    return SettleAfterSlide(input, output, slid);
}

bool HullMover::CheckSupport(const MoverStepInput& input, MoverStepOutput* output)
{
    bool update = false;
    CheckSupportCommon(input, output, &update);
    return update ? UpdateSupport(input, output, true) : false;
}

// ---------------------------------------------------------------------------------------------

bool ProbeMover::KeepCylinderHull(const MoverParams& params)
{
    DropHullVertices();
    if (params.shape.kind != MoverShapeParams::kCylinder)
        return true;
    // The probe casts no shape of its own, but a cylinder's closest points need its hull.
    kit::Shape* shape = ShapeBuilder::CreateMoverShape(params.shape, 0, 0.0f);
    if (shape == nullptr)
        return false;
    const bool kept = KeepHullVertices(shape);
    shape->RemoveReference();
    return kept && m_geometry.hull.count > 0;
}

bool ProbeMover::Initialize(const MoverParams& params)
{
    if (!CreateQueries(params))
        return false;
    if (!KeepCylinderHull(params)) {
        DestroyQueries();
        return false;
    }
    StoreParams(params);
    return true;
}

void ProbeMover::Shutdown() { DestroyQueries(); }

bool ProbeMover::SetParams(const MoverParams& params)
{
    if (!KeepCylinderHull(params))
        return false;
    StoreParams(params);
    return true;
}

bool ProbeMover::Step(const MoverStepInput& input, MoverStepOutput* output)
{
    output->CopyFrom(input);
    return false;
}

bool ProbeMover::CheckSupport(const MoverStepInput& input, MoverStepOutput* output)
{
    bool update = false;
    CheckSupportCommon(input, output, &update);
    return update ? UpdateSupport(input, output, false) : false;
}

// ---------------------------------------------------------------------------------------------

LandingMover::~LandingMover() { ReleaseShapes(); }

bool LandingMover::BuildShapes(const MoverParams& params)
{
    kit::Shape* shape = ShapeBuilder::CreateMoverShape(params.shape, 0, 0.0f);
    if (shape == nullptr)
        return false;
    const float sphereRadius = params.shape.radius + 0.03f;
    kit::Shape* sphere = m_builder != nullptr ? m_builder->CreateSphere(sphereRadius, 0) : kit::MakeSphere(sphereRadius);
    if (sphere == nullptr || !KeepHullVertices(shape)) {
        if (sphere != nullptr)
            sphere->RemoveReference();
        shape->RemoveReference();
        return false;
    }
    m_shape = shape;
    m_refreshSphere = sphere;
    m_support->SetShape(shape);
    m_sweep->SetShape(shape);
    return true;
}

void LandingMover::ReleaseShapes()
{
    DropHullVertices();
    for (kit::Shape** shape : {&m_shape, &m_refreshSphere}) {
        if (*shape != nullptr) {
            (*shape)->RemoveReference();
            *shape = nullptr;
        }
    }
    if (m_support != nullptr)
        m_support->SetShape(nullptr);
    if (m_sweep != nullptr)
        m_sweep->SetShape(nullptr);
}

bool LandingMover::Initialize(const MoverParams& params)
{
    if (!CreateQueries(params))
        return false;
    if (!BuildShapes(params)) {
        DestroyQueries();
        return false;
    }
    StoreParams(params);
    return true;
}

void LandingMover::Shutdown()
{
    ReleaseShapes();
    DestroyQueries();
}

bool LandingMover::SetParams(const MoverParams& params)
{
    if (m_support == nullptr)
        return false;
    ReleaseShapes();
    if (!BuildShapes(params))
        return false;
    StoreParams(params);
    return true;
}

bool LandingMover::Step(const MoverStepInput& input, MoverStepOutput* output)
{
    output->CopyFrom(input);
    if (m_support == nullptr || m_sweep == nullptr)
        return false;
    if (supportCheckRequested != 0 || landingDeferred != 0) {
        UpdateLandingSupport(input, output, false);
        landingDeferred = 0;
    }
    const bool slid = m_sweep->Slide(IsGrounded(input), input.followSupportPlane != 0, m_support->Support(), input, output);
    return SettleAfterSlide(input, output, slid);
}

bool LandingMover::CheckSupport(const MoverStepInput& input, MoverStepOutput* output)
{
    bool update = false;
    if (CheckSupportCommon(input, output, &update) && update)
        return UpdateLandingSupport(input, output, true);
    if (m_support == nullptr || !(input.level != 4 || input.velocity.Length3() >= kSmallestDimension))
        return false;
    planesCollected = 0;
    if (RefreshNearbyContacts(input, true))
        planesCollected = m_sweep->CollectStepPlanes(output->centre, m_support->Support()) ? 1 : 0;
    return false;
}

bool LandingMover::RefreshNearbyContacts(const MoverStepInput& input, bool atSupport)
{
    if (m_refreshSphere == nullptr)
        return false;
    const kit::Vec4 p = atSupport ? m_support->Support().shapeCentre : input.centre;
    const float hh = m_params.shape.halfHeight;
    m_refreshSphere->SetUserData(MakeShapeUserData(0, input.filterWord));
    m_refreshSphere->AddReference();
    MoverCastRequest request;
    request.start = kit::Vec4(p.x, p.y + hh, p.z, 1.0f);
    request.end = kit::Vec4(p.x, p.y - hh, p.z, 1.0f);
    request.shape = m_refreshSphere;
    request.excludeEdgeOn = 1;
    request.collectStartOverlaps = 1;
    request.filterWord = input.filterWord;
    request.ownBody = input.ownBody;
    m_sweep->GatherContacts(request, nullptr);
    m_sweep->RefineContacts(p, m_features);
    return true;
}

bool LandingMover::CanLand(const MoverStepInput& input)
{
    const MoverContact& support = m_support->Support();
    m_geometry.centre = input.centre;
    MoverClosestPoints closest;
    if (!m_geometry.ClosestToFeature(support, &closest))
        return false;
    const float dt = MoverFrameDelta();
    const float fall = -(input.fallVelocity.y * dt) * support.normal.y;
    return closest.separation <= std::max(0.0f, fall) + 0.03f;
}

bool LandingMover::UpdateLandingSupport(const MoverStepInput& input, MoverStepOutput* output, bool defer)
{
    output->CopyFrom(input);
    planesCollected = 0;
    bool found = m_support->FindSupport(IsGrounded(input), input, output);
    if (input.rising == 0 && m_support->ContactCount() > 0) {
        found = HoldGround(input, output, found);
        if (RefreshNearbyContacts(input, found) && !found)
            found = m_support->TrySupportFromContacts(*m_sweep, output);
        if (found && supported != 0) {
            WriteSupportInfo(true);
            supported = 1;
            return true;
        }
        if (found) {
            if (!CanLand(input)) {
                output->CopyFrom(input);
                m_planes.Clear();
            } else if (!defer) {
                WriteSupportInfo(true);
                supported = 1;
                return true;
            } else {
                output->CopyFrom(input);
                m_planes.Clear();
                landingDeferred = 1;
            }
        }
    }
    m_support->RecordNearbyPlanes(output->centre);
    WriteSupportInfo(false);
    supported = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------

CharacterMover* CreateCharacterMover(const MoverParams& params, PhysicsWorldPair* worlds, ShapeBuilder* builder)
{
    CharacterMover* mover = nullptr;
    switch (params.moverKind) {
    case MoverParams::kLandingMover:
        mover = NewMoverObject<LandingMover>(worlds, builder);
        break;
    case MoverParams::kProbeMover:
        mover = NewMoverObject<ProbeMover>(worlds, builder);
        break;
    case MoverParams::kHullMover:
        mover = NewMoverObject<HullMover>(worlds, builder);
        break;
    default:
        return nullptr;
    }
    if (mover != nullptr && !mover->Initialize(params)) {
        DestroyCharacterMover(mover);
        return nullptr;
    }
    return mover;
}

void DestroyCharacterMover(CharacterMover* mover)
{
    if (mover == nullptr)
        return;
    mover->Shutdown();
    DeleteMoverObject(mover);
}
