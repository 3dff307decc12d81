#include "physics/MoverQuery.h"

#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/DetailedShapeCast.h"
#include "physics/HitFeature.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/QueryLayerFilter.h"
#include "physics/ShapeBuilder.h"
#include "platform/memory/AllocationCalls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

kit::Vec4 QueryDirection(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 0.0f); }

void ResetContactRecord(MoverContact* contact)
{
    *contact = MoverContact{};
}

}  // namespace

float MoverFrameDelta()
{
    const PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    return PhysicsWorldSystem::StepTimeOf(system != nullptr ? system->FrameTimer() : nullptr);
}

float MoverNormalAngle(kit::Vec4 normal)
{
    const float y = std::fmax(-1.0f, std::fmin(1.0f, normal.y));
    return std::acos(y) * 57.29578f;
}

MoverPlaneList::~MoverPlaneList()
{
    if (m_planes != nullptr)
        FreeMemory(m_planes, static_cast<uint64_t>(m_capacity) * sizeof(MoverPlane), m_allocator);
}

bool MoverPlaneList::Append(const MoverPlane& plane)
{
    if (m_size == m_capacity) {
        if (m_allocator == nullptr)
            m_allocator = GetPhysicsHeap(PhysicsHeap::General);
        if (m_allocator == nullptr)
            return false;
        const int32_t capacity = std::max(m_size + 1, m_capacity * 2);
        auto* grown = static_cast<MoverPlane*>(
            AllocateMemory(static_cast<uint64_t>(capacity) * sizeof(MoverPlane), m_allocator, alignof(MoverPlane)));
        if (grown == nullptr)
            return false;
        if (m_size > 0)
            std::memcpy(static_cast<void*>(grown), m_planes, static_cast<size_t>(m_size) * sizeof(MoverPlane));
        if (m_planes != nullptr)
            FreeMemory(m_planes, static_cast<uint64_t>(m_capacity) * sizeof(MoverPlane), m_allocator);
        m_planes = grown;
        m_capacity = capacity;
    }
    m_planes[m_size++] = plane;
    return true;
}

void MoverHitCollector::AddHit(const kit::QueryHit& hit)
{
    if (hit.body == skipBody)
        return;
    if (m_hits.Append(hit))
        m_count = m_hits.Size();
}

void MoverHitCollector::Reset()
{
    kit::HitCollector::Reset();
    m_hits.Clear();
}

void MoverHitCollector::Sort()
{
    if (m_hits.Size() < 2)
        return;
    std::sort(&m_hits[0], &m_hits[0] + m_hits.Size(),
              [](const kit::QueryHit& a, const kit::QueryHit& b) { return a.fraction < b.fraction; });
}

MoverQuery::MoverQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder)
    : m_worlds(worlds),
      m_builder(builder),
      m_hits(GetPhysicsHeap(PhysicsHeap::General)),
      m_startHits(GetPhysicsHeap(PhysicsHeap::General)),
      m_rayHits(GetPhysicsHeap(PhysicsHeap::General))
{
    m_params.shape.kind = 0;
    m_params.shape.convexRadius = 0.01f;
    m_params.shape.segmentCount = 16;
    m_geometry.SetParams(m_params.shape);
}

MoverQuery::~MoverQuery() { SetShape(nullptr); }

bool MoverQuery::BuildRequest(const MoverStepInput& input, MoverCastRequest* request)
{
    (void)input;
    (void)request;
    return false;
}

bool MoverQuery::DropContact(const MoverContact& contact, MoverTravelLimit* limit)
{
    (void)contact;
    (void)limit;
    return false;
}

void MoverQuery::SetParams(const MoverParams& params, HullVertexList hull)
{
    m_params = params;
    const kit::Vec4 centre = m_geometry.centre;
    m_geometry.SetParams(params.shape);
    m_geometry.centre = centre;
    m_geometry.hull = hull;
}

void MoverQuery::Link(MoverPlaneList* planes, HitFeatureContext* features)
{
    m_planes = planes;
    m_features = features;
}

void MoverQuery::SetShape(kit::Shape* shape)
{
    if (shape != nullptr)
        shape->AddReference();
    if (m_shape != nullptr)
        m_shape->RemoveReference();
    m_shape = shape;
}

kit::Shape* MoverQuery::GetQueryShape(const MoverStepInput& input)
{
    const ShapeUserData userData = MakeShapeUserData(0, input.filterWord);
    if (m_shape != nullptr) {
        m_shape->SetUserData(userData);
        m_shape->AddReference();
        return m_shape;
    }
    // A cylinder casts its own shape: a capsule of its radius and half height would reach a
    // radius further down and stand the mover that much too high.
    if (m_params.shape.kind == MoverShapeParams::kCylinder)
        return ShapeBuilder::CreateMoverShape(m_params.shape, userData, 0.0f);
    const kit::Vec4 a(0.0f, m_params.shape.halfHeight, 0.0f);
    const kit::Vec4 b(0.0f, -m_params.shape.halfHeight, 0.0f);
    if (m_builder != nullptr)
        return m_builder->CreateCapsule(a, b, m_params.shape.radius, userData);
    kit::Shape* capsule = kit::MakeCapsule(a, b, m_params.shape.radius);
    if (capsule != nullptr)
        capsule->SetUserData(userData);
    return capsule;
}

bool MoverQuery::Cast(const MoverStepInput& input, MoverTravelLimit* limit)
{
    MoverCastRequest request;
    if (!BuildRequest(input, &request))
        return false;
    request.ownBody = input.ownBody;
    return GatherContacts(request, limit);
}

bool MoverQuery::GatherContacts(MoverCastRequest& request, MoverTravelLimit* limit)
{
    for (MoverContact& contact : m_contacts)
        contact.excluded = 0;
    m_count = 0;
    CastShape(request, limit);
    if (request.shape != nullptr) {
        request.shape->RemoveReference();
        request.shape = nullptr;
    }
    return true;
}

bool MoverQuery::CastShape(const MoverCastRequest& request, MoverTravelLimit* limit)
{
    m_hits.Reset();
    m_startHits.Reset();
    m_hits.skipBody = m_startHits.skipBody = request.ownBody;
    if (request.shape == nullptr)
        return false;
    PhysicsWorldReadAccess access(0);
    const kit::Reader* reader = access.GetReader();
    if (reader == nullptr)
        return false;
    const QueryLayerFilter filter(request.filterWord);
    kit::ShapeCastQuery cast;
    cast.shape = request.shape;
    cast.start = kit::QsTransform::Make(QueryDirection(request.start), kit::Quat());
    cast.displacement = QueryDirection(request.end - request.start);
    cast.filter = &filter;
    if (!reader->CastShape(cast, m_hits, request.collectStartOverlaps != 0 ? &m_startHits : nullptr))
        return false;
    m_hits.Sort();
    if (request.collectStartOverlaps != 0) {
        m_startHits.Sort();
        ConvertHits(*reader, request, m_startHits, true, limit);
    }
    ConvertHits(*reader, request, m_hits, false, limit);
    return true;
}

void MoverQuery::ConvertHits(const kit::Reader& reader, const MoverCastRequest& request, const MoverHitCollector& hits,
                             bool startOverlaps, MoverTravelLimit* limit)
{
    const kit::Vec4 direction = QueryDirection(request.end - request.start);
    auto convert = [&](const kit::QueryHit& hit, MoverContact* out) {
        ResetContactRecord(out);
        if (startOverlaps)
            MakeStartContact(request.start, hit, out);
        else
            MakeCastContact(request.start, request.end, hit, out);
    };
    auto keep = [&](MoverContact& contact) {
        if (ContactExcludedBySwitches(contact, request.excludeEdgeOn != 0, request.excludeSteep != 0))
            return;
        if (DropContact(contact, limit))
            return;
        ++m_count;
    };
    const QueryHitArray& all = hits.Hits();
    for (int32_t h = 0; h < all.Size() && m_count < kMaxContacts; ++h) {
        const kit::QueryHit& hit = all[h];
        if ((reader.Flags(hit.body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) == 0)
            continue;
        const kit::Shape* shape = reader.ShapeOf(hit.body);
        if (shape == nullptr || m_features == nullptr)
            continue;
        if (shape->Type() == kit::ShapeType::Box) {
            // A hit on a box's edge or corner touches every face there: one contact each.
            BoxFaceList faces;
            if (!m_features->FindBoxFaces(hit.body, hit.position, faces))
                continue;
            for (int32_t face : faces) {
                if (face < 0 || m_count >= kMaxContacts)
                    continue;
                MoverContact& contact = m_contacts[m_count];
                convert(hit, &contact);
                if (m_features->GetBoxFace(hit.body, face, &contact.feature))
                    keep(contact);
            }
            continue;
        }
        MoverContact& contact = m_contacts[m_count];
        convert(hit, &contact);
        if (!m_features->GetHitFeature(hit.body, hit.key, hit.position, hit.normal, &contact.feature) ||
            ContactExcludedBySwitches(contact, request.excludeEdgeOn != 0, request.excludeSteep != 0))
            continue;
        if (RepeatsEarlierContact(m_contacts, m_count, contact))
            continue;
        // One-sided mesh faces are passed from behind.
        const kit::Shape* leaf = kit::GetLeaf(*shape, hit.key);
        if (leaf != nullptr && leaf->Type() == kit::ShapeType::Mesh && direction.Dot3(contact.feature.normal) >= 0.0f)
            continue;
        if (!DropContact(contact, limit))
            ++m_count;
    }
}

bool MoverQuery::CastGroundRay(kit::Vec4 from, kit::Vec4 to, CollisionFilterWord word, int64_t ownBody, kit::Vec4* hit)
{
    m_rayHits.Reset();
    m_rayHits.skipBody = ownBody;
    {
        PhysicsWorldReadAccess access(0);
        const kit::Reader* reader = access.GetReader();
        if (reader == nullptr)
            return false;
        const QueryLayerFilter filter(word);
        kit::RayQuery ray;
        ray.from = QueryDirection(from);
        ray.to = QueryDirection(to);
        ray.filter = &filter;
        reader->CastRay(ray, m_rayHits);
    }
    m_rayHits.Sort();
    if (m_rayHits.Hits().Size() == 0)
        return false;
    *hit = m_rayHits.Hits()[0].position;
    return true;
}

bool MoverQuery::Penetrates(kit::Vec4 position, float limit)
{
    m_geometry.centre = position;
    for (int32_t i = 0; i < m_count; ++i) {
        MoverClosestPoints closest;
        if (m_geometry.ClosestToFeature(m_contacts[i], &closest) && closest.separation < limit)
            return true;
    }
    return false;
}

bool MoverQuery::IsWalkable(kit::Vec4 normal) const { return MoverNormalAngle(normal) < m_params.slopeLimit; }

bool MoverQuery::IsWalkableOrSupport(const MoverContact& contact, const MoverContact& support) const
{
    return IsWalkable(contact.feature.normal) || SameFeature(contact, support);
}

void MoverQuery::MarkPassable(const MoverContact& support)
{
    for (int32_t i = 0; i < m_count; ++i)
        m_contacts[i].excluded = IsWalkableOrSupport(m_contacts[i], support) ? 1 : 0;
}
