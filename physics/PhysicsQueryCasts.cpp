// The basic casts of the physics world system: rays and sphere sweeps from a caller's frame.
#include "host/kit/kit_query.h"
#include "physics/AllHitsCollector.h"
#include "physics/CastRequest.h"
#include "physics/HitFeature.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/PrioritisingHitCollector.h"
#include "physics/QueryLayerFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCastRayRadius = 1.1920929e-7f;
// The single casts keep the ten nearest hits while they prefer one group of layers.
constexpr int32_t kSingleCastHits = 10;

// One cast's inputs in physics space and the way back to the caller's frame.
struct CastSetup {
    kit::Vec4 start;
    kit::Vec4 end;
    Matrix44 toCaller;
    bool sphere = false;
};

kit::Vec4 CastVec(const Vector3& v) { return kit::Vec4(v.x, v.y, v.z, 1.0f); }
Vector3 CastVector3(kit::Vec4 v) { return {v.x, v.y, v.z}; }

bool CastFiniteMatrix(const Matrix44& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

bool CastFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool CastPrepare(const PhysicsWorldSystem& system, const CastRequest& request, CastSetup* out)
{
    SceneNode* originNode = nullptr;
    Vector3 originPosition;
    Vector3 originRotation;
    system.GetOrigin(&originNode, &originPosition, &originRotation);
    Matrix44 toPhysics;
    if (!RelativeTransform(request.frameNode, request.framePosition, request.frameRotation, originNode, originPosition,
                           originRotation, &toPhysics) ||
        !CastFiniteMatrix(toPhysics) || !InvertAffine(toPhysics, &out->toCaller))
        return false;
    if (!CastFinite(request.start) || !CastFinite(request.end))
        return false;
    out->start = TransformPoint(toPhysics, CastVec(request.start));
    out->end = TransformPoint(toPhysics, CastVec(request.end));
    out->sphere = std::fabs(request.radius) >= kCastRayRadius;
    return true;
}

bool CastRun(const kit::Reader& reader, const CastSetup& setup, const CastRequest& request,
             const QueryLayerFilter& filter, kit::HitCollector& hits)
{
    if (request.collectorHint == 0)
        hits.hints |= 4;
    if (!setup.sphere) {
        kit::RayQuery ray;
        ray.from = setup.start;
        ray.to = setup.end;
        ray.filter = &filter;
        return reader.CastRay(ray, hits);
    }
    kit::Shape* sphere = kit::MakeSphere(std::fabs(request.radius));
    if (sphere == nullptr)
        return false;
    kit::ShapeCastQuery cast;
    cast.shape = sphere;
    cast.start = kit::QsTransform::Make(kit::Vec4(setup.start.x, setup.start.y, setup.start.z, 0.0f), kit::Quat());
    cast.displacement = setup.end - setup.start;
    cast.filter = &filter;
    const bool ran = reader.CastShape(cast, hits);
    sphere->RemoveReference();
    return ran;
}

// The priority groups of a cast: with a secondary mask its two layer words, preferred in
// that order, and the closest-body-only switch.
HitPriorityGroups CastGroups(const CastRequest& request)
{
    HitPriorityGroups groups;
    if (request.secondaryLayerMask != 0) {
        groups.words[0] = QueryWordOfLayerMask(request.layerMask);
        groups.words[1] = QueryWordOfLayerMask(request.secondaryLayerMask);
        groups.count = 2;
    }
    groups.closestBodyOnly = request.closestBodyOnly;
    return groups;
}

// The owner of a hit body that counts: static or dynamic, with a user value.
void* CastOwnerOf(const kit::Reader& reader, kit::BodyId body)
{
    if ((reader.Flags(body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) == 0)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(reader.UserData(body)));
}

// Face, face normal and surface attribute of a hit, in the caller's frame.
bool CastReadFace(HitFeatureContext& features, const kit::QueryHit& hit, const Matrix44& toCaller, CastHit* out)
{
    HitFeature feature;
    uint64_t surface = 0;
    if (!features.GetHitFeature(hit.body, hit.key, hit.position, hit.normal, &feature) ||
        !features.GetHitSurfaceData(hit.body, hit.position, feature, &surface))
        return false;
    out->faceNormal = CastVector3(TransformDirection(toCaller, feature.normal));
    out->vertexCount = std::clamp(feature.vertexCount, 0, 4);
    for (int32_t i = 0; i < out->vertexCount; ++i)
        out->vertices[i] = CastVector3(TransformPoint(toCaller, feature.vertices[i]));
    out->surfaceAttribute = SurfaceAttributeOf(surface);
    return true;
}

void CastWritePlace(const CastRequest& request, const CastSetup& setup, const kit::QueryHit& hit, CastHit* out)
{
    out->point = CastVector3(TransformPoint(setup.toCaller, hit.position));
    out->normal = CastVector3(TransformDirection(setup.toCaller, hit.normal));
    if (!setup.sphere) {
        out->shapePosition = out->point;
        return;
    }
    const Vector3 d{request.end.x - request.start.x, request.end.y - request.start.y, request.end.z - request.start.z};
    out->shapePosition = {request.start.x + d.x * hit.fraction, request.start.y + d.y * hit.fraction,
                          request.start.z + d.z * hit.fraction};
}

// A sphere sweep does not report faces that look along the sweep (it slid past their back).
bool CastFacesAlong(const CastRequest& request, const CastSetup& setup, const CastHit& hit)
{
    if (!setup.sphere)
        return false;
    const Vector3 d{request.end.x - request.start.x, request.end.y - request.start.y, request.end.z - request.start.z};
    return hit.faceNormal.Dot(d) > kCastRayRadius;
}

// Runs the cast into `hits` (every hit) or `closest`; false without world or for bad input.
class CastScope {
public:
    CastScope(PhysicsWorldSystem& system, const CastRequest& request)
        : m_access(ForLayerMask{request.layerMask | request.secondaryLayerMask}), m_system(system),
          m_request(request), m_filter(CastQueryWord(request))
    {
    }
    bool Run(kit::HitCollector& hits)
    {
        const kit::Reader* reader = m_access.GetReader();
        if (reader == nullptr || !CastPrepare(m_system, m_request, &m_setup))
            return false;
        m_reader = reader;
        return CastRun(*reader, m_setup, m_request, m_filter, hits);
    }
    const kit::Reader& Reader() const { return *m_reader; }
    const CastSetup& Setup() const { return m_setup; }
    HitFeatureContext Features() const { return HitFeatureContext(m_system.GetWorldPair(), m_access.WorldIndex()); }

private:
    PhysicsWorldQueryAccess m_access;
    PhysicsWorldSystem& m_system;
    const CastRequest& m_request;
    QueryLayerFilter m_filter;
    CastSetup m_setup;
    const kit::Reader* m_reader = nullptr;
};

// The closest hit of a single cast (primary layers first with a secondary mask).
bool CastClosest(CastScope& scope, const CastRequest& request, kit::QueryHit* out)
{
    if (request.secondaryLayerMask == 0) {
        kit::ClosestHitCollector closest;
        if (!scope.Run(closest) || !closest.HasHit())
            return false;
        *out = closest.Hit();
        return true;
    }
    PrioritisingHitCollector prioritised(kSingleCastHits);
    prioritised.groups = CastGroups(request);
    if (!scope.Run(prioritised) || prioritised.Order() == 0)
        return false;
    *out = prioritised.Hit(0);
    return true;
}

// Runs an array cast and hands `visit` its ordered hits whose owner counts, whose body has a
// shape and whose owner the request's filter keeps; `visit` answers false to stop.
template <typename Visit>
bool CastEachOwnedHit(PhysicsWorldSystem& system, const CastRequest& request, Visit&& visit)
{
    CastScope scope(system, request);
    AllHitsCollector all;
    if (!scope.Run(all))
        return false;
    HitFeatureContext features = scope.Features();
    const int32_t count = OrderPrioritisedHits(CastGroups(request), all.Hits());
    for (int32_t i = 0; i < count; ++i) {
        const kit::QueryHit& hit = all.Hits()[i];
        void* owner = CastOwnerOf(scope.Reader(), hit.body);
        if (owner == nullptr || scope.Reader().ShapeOf(hit.body) == nullptr ||
            (request.ownerFilter != nullptr && request.ownerFilter->Skip(owner) == 1))
            continue;
        if (!visit(scope, features, hit, owner))
            break;
    }
    return true;
}

}  // namespace

CollisionFilterWord CastQueryWord(const CastRequest& request)
{
    const LayerMask m = request.layerMask | request.secondaryLayerMask;
    CollisionFilterWord word = QueryWordOfLayerMask(m);
    if ((m >> 16) == 0)
        word |= (request.membershipMask & 0x7FE) << 3;
    return word;
}

bool PhysicsWorldSystem::CastFirstOwner(const CastRequest& request, void** owner)
{
    CastScope scope(*this, request);
    kit::QueryHit hit;
    if (!CastClosest(scope, request, &hit))
        return false;
    void* found = CastOwnerOf(scope.Reader(), hit.body);
    if (found == nullptr)
        return false;
    *owner = found;
    return true;
}

bool PhysicsWorldSystem::CastClosestHit(const CastRequest& request, CastHit* out)
{
    CastScope scope(*this, request);
    kit::QueryHit hit;
    if (!CastClosest(scope, request, &hit))
        return false;
    CastWritePlace(request, scope.Setup(), hit, out);
    void* owner = CastOwnerOf(scope.Reader(), hit.body);
    HitFeatureContext features = scope.Features();
    if (owner == nullptr || !CastReadFace(features, hit, scope.Setup().toCaller, out))
        return false;
    out->owner = owner;
    return true;
}

bool PhysicsWorldSystem::CastAny(const CastRequest& request)
{
    CastScope scope(*this, request);
    kit::AnyHitCollector any;
    return scope.Run(any) && any.Count() > 0;
}

bool PhysicsWorldSystem::CastOwners(const CastRequest& request, CastOwnerArray* owners)
{
    if (owners == nullptr)
        return false;
    owners->count = 0;
    if (owners->owners == nullptr || owners->capacity <= 0)
        return false;
    return CastEachOwnedHit(*this, request, [&](const CastScope& scope, HitFeatureContext& features,
                                                const kit::QueryHit& hit, void* owner) {
        if (scope.Setup().sphere) {
            CastHit face;
            if (!CastReadFace(features, hit, scope.Setup().toCaller, &face) ||
                CastFacesAlong(request, scope.Setup(), face))
                return true;
        }
        owners->owners[owners->count++] = owner;
        return owners->count < owners->capacity;
    });
}

bool PhysicsWorldSystem::CastHits(const CastRequest& request, CastHitArray* hits)
{
    if (hits == nullptr)
        return false;
    hits->count = 0;
    if (hits->hits == nullptr || hits->capacity <= 0)
        return false;
    return CastEachOwnedHit(*this, request, [&](const CastScope& scope, HitFeatureContext& features,
                                                const kit::QueryHit& hit, void* owner) {
        CastHit record = hits->hits[hits->count];  // keeps the caller's support flag
        if (!CastReadFace(features, hit, scope.Setup().toCaller, &record) ||
            CastFacesAlong(request, scope.Setup(), record))
            return true;
        CastWritePlace(request, scope.Setup(), hit, &record);
        record.normal = record.faceNormal;
        record.owner = owner;
        hits->hits[hits->count++] = record;
        return hits->count < hits->capacity;
    });
}
