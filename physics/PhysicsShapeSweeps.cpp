// The shape sweeps of the physics world system: a quadrilateral, a box, a capsule (as ground
// support or every hit) and the cube-occupancy test, all through the detailed shape cast.
#include "host/kit/kit_world.h"
#include "physics/DetailedShapeCast.h"
#include "physics/HitFeature.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeSweepRequests.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kSweepInlineContacts = 16;

kit::Vec4 SweepPoint(const Vector3& v) { return kit::Vec4(v.x, v.y, v.z, 1.0f); }
Vector3 SweepVector(kit::Vec4 v) { return {v.x, v.y, v.z}; }

// World space to physics space (the inverse of the origin transform).
bool SweepWorldToPhysics(const PhysicsWorldSystem& system, Matrix44* out)
{
    return InvertAffine(system.GetOriginTransform(), out);
}

// The caller's frame to physics space and back, as the basic casts convert.
bool SweepFrame(const PhysicsWorldSystem& system, SceneNode* node, const Vector3& position, const Vector3& rotation,
                Matrix44* toPhysics, Matrix44* toCaller)
{
    SceneNode* originNode = nullptr;
    Vector3 originPosition;
    Vector3 originRotation;
    system.GetOrigin(&originNode, &originPosition, &originRotation);
    return RelativeTransform(node, position, rotation, originNode, originPosition, originRotation, toPhysics) &&
           InvertAffine(*toPhysics, toCaller);
}

// The world the layers pick, held for the sweep, and the caller's frame to physics space and
// back; usable when both are there.
struct SweepFrameScope {
    SweepFrameScope(const PhysicsWorldSystem& system, LayerMask layers, SceneNode* node, const Vector3& position,
                    const Vector3& rotation)
        : access(ForLayerMask{layers}), reader(access.GetReader())
    {
        usable = reader != nullptr && SweepFrame(system, node, position, rotation, &toPhysics, &toCaller);
    }
    PhysicsWorldQueryAccess access;
    const kit::Reader* reader;
    Matrix44 toPhysics;
    Matrix44 toCaller;
    bool usable = false;
};

// A convex hull of points given in physics space, about `centre`.
kit::ShapeRef SweepHull(const kit::Vec4* points, int32_t count, kit::Vec4 centre, float radius)
{
    kit::Vec4 local[8];
    for (int32_t i = 0; i < count; ++i)
        local[i] = kit::Vec4(points[i].x - centre.x, points[i].y - centre.y, points[i].z - centre.z, 1.0f);
    return kit::ShapeRef::Adopt(kit::MakeConvex(local, count, radius));
}

// Contacts of one sweep, in place up to 16 and on the heap beyond.
class SweepContacts {
public:
    explicit SweepContacts(int32_t capacity)
    {
        if (capacity > kSweepInlineContacts) {
            m_heap.resize(static_cast<size_t>(capacity));
            m_contacts = m_heap.data();
        }
        m_result.capacity = capacity;
        m_result.contacts = m_contacts;
    }
    bool Run(const kit::Reader* reader, const DetailedCastRequest& request)
    {
        return DetailedShapeCast(reader, request, &m_result);
    }
    int32_t Count() const { return m_result.count; }
    bool Dropped() const { return m_result.hitsDropped != 0; }
    MoverContact* Contacts() { return m_contacts; }
    MoverContact& operator[](int32_t i) { return m_contacts[i]; }

private:
    MoverContact m_inline[kSweepInlineContacts];
    std::vector<MoverContact> m_heap;
    MoverContact* m_contacts = m_inline;
    DetailedCastResult m_result;
};

// A contact counts for the caller when its body is static or dynamic with an owner and its
// face data can be read.
bool SweepReportable(const kit::Reader& reader, HitFeatureContext& features, const MoverContact& contact,
                     uint32_t* surfaceAttribute, void** owner)
{
    if ((reader.Flags(contact.body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic)) == 0 ||
        reader.UserData(contact.body) == 0 || contact.feature.vertexCount <= 0)
        return false;
    uint64_t surface = 0;
    if (!features.GetHitSurfaceData(contact.body, contact.point, contact.feature, &surface))
        return false;
    *surfaceAttribute = SurfaceAttributeOf(surface);
    *owner = reinterpret_cast<void*>(static_cast<uintptr_t>(reader.UserData(contact.body)));
    return true;
}

void SweepPlace(const MoverContact& contact, const Matrix44& m, CastHit* out)
{
    out->point = SweepVector(TransformPoint(m, contact.point));
    out->shapePosition = SweepVector(TransformPoint(m, contact.shapeCentre));
    out->normal = SweepVector(TransformDirection(m, contact.normal));
}

void SweepFace(const MoverContact& contact, const Matrix44& m, CastHit* out)
{
    out->faceNormal = SweepVector(TransformDirection(m, contact.feature.normal));
    out->vertexCount = std::clamp(contact.feature.vertexCount, 0, 4);
    for (int32_t i = 0; i < out->vertexCount; ++i)
        out->vertices[i] = SweepVector(TransformPoint(m, contact.feature.vertices[i]));
}

DetailedCastRequest SweepRequest(kit::Vec4 start, kit::Vec4 end, const kit::Shape* shape, LayerMask primary,
                                 LayerMask secondary)
{
    DetailedCastRequest r;
    r.start = start;
    r.end = end;
    r.shape = shape;
    r.primaryLayerMask = primary;
    r.secondaryLayerMask = secondary;
    return r;
}

// The capsule of a request in physics space and its sweep.
struct SweepCapsule {
    kit::ShapeRef shape;
    kit::Vec4 start;
    kit::Vec4 end;
};

bool SweepMakeCapsule(const PhysicsWorldSystem& system, const CapsuleCastRequest& request, SweepCapsule* out)
{
    Matrix44 worldToPhysics;
    if (!SweepWorldToPhysics(system, &worldToPhysics))
        return false;
    Matrix44 toPhysics;
    Matrix44::MultiplyAffine(&toPhysics, request.placement, worldToPhysics);
    out->start = TransformPoint(toPhysics, SweepPoint(request.start));
    out->end = TransformPoint(toPhysics, SweepPoint(request.end));
    const kit::Vec4 half = TransformDirection(toPhysics, SweepPoint(request.halfAxis));
    out->shape = kit::ShapeRef::Adopt(
        kit::MakeCapsule(kit::Vec4(half.x, half.y, half.z, 0.0f), kit::Vec4(-half.x, -half.y, -half.z, 0.0f),
                         request.radius));
    return static_cast<bool>(out->shape);
}

DetailedCastRequest SweepCapsuleRequest(const SweepCapsule& capsule, const CapsuleCastRequest& request)
{
    DetailedCastRequest r =
        SweepRequest(capsule.start, capsule.end, capsule.shape.Get(), request.layerMask, request.secondaryLayerMask);
    r.upward = request.upward;
    r.closestBodyOnly = request.closestBodyOnly;
    r.collectorHint = request.collectorHint;
    return r;
}

}  // namespace

bool PhysicsWorldSystem::CastQuad(const QuadCastRequest& request, QuadHit* out)
{
    out->hit = 0;
    PhysicsWorldQueryAccess access(ForLayerMask{request.layerMask | request.secondaryLayerMask});
    const kit::Reader* reader = access.GetReader();
    Matrix44 toPhysics;
    if (reader == nullptr || !SweepWorldToPhysics(*this, &toPhysics))
        return true;
    const kit::Vec4 start = TransformPoint(toPhysics, SweepPoint(request.start));
    const kit::Vec4 end = TransformPoint(toPhysics, SweepPoint(request.end));
    Matrix44 placed;
    Matrix44::MultiplyAffine(&placed, request.placement, toPhysics);
    kit::Vec4 corners[4];
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = TransformPoint(placed, SweepPoint(request.vertices[i]));
    kit::ShapeRef quad = SweepHull(corners, 4, start, kit::kQuadRadius);
    if (!quad)
        return true;
    quad->SetUserData(static_cast<uint64_t>(request.shapeWord));
    DetailedCastRequest sweep = SweepRequest(start, end, quad.Get(), request.layerMask, request.secondaryLayerMask);
    sweep.upward = request.upward;
    sweep.closestBodyOnly = request.closestBodyOnly;
    sweep.collectorHint = request.collectorHint;
    SweepContacts contacts(2);
    if (!contacts.Run(reader, sweep) || contacts.Count() == 0)
        return true;
    out->point = SweepVector(TransformPoint(GetOriginTransform(), contacts[0].point));
    out->secondPoint = SweepVector(TransformPoint(GetOriginTransform(), contacts[0].shapeCentre));
    out->normal = SweepVector(TransformDirection(GetOriginTransform(), contacts[0].normal));
    out->hit = 1;
    return true;
}

bool PhysicsWorldSystem::CastBox(const BoxCastRequest& request, CastHit* out)
{
    SweepFrameScope scope(*this, request.layerMask, request.frameNode, request.framePosition, request.frameRotation);
    if (!scope.usable)
        return false;
    const kit::Reader* reader = scope.reader;
    const Matrix44& toPhysics = scope.toPhysics;
    const Matrix44& toCaller = scope.toCaller;
    // The box about the sweep's start, moved by its offset and turned by its rotation.
    Matrix44 boxPlace;
    const Vector3 boxAt{request.start.x + request.boxOffset.x, request.start.y + request.boxOffset.y,
                        request.start.z + request.boxOffset.z};
    MakeEulerTransform(boxAt, request.boxRotation, &boxPlace);
    Matrix44 boxToPhysics;
    Matrix44::MultiplyAffine(&boxToPhysics, boxPlace, toPhysics);
    const kit::Vec4 start = TransformPoint(toPhysics, SweepPoint(request.start));
    const kit::Vec4 end = TransformPoint(toPhysics, SweepPoint(request.end));
    kit::Vec4 corners[8];
    for (int32_t i = 0; i < 8; ++i) {
        const Vector3 h = request.halfExtents;
        const kit::Vec4 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z, 1.0f);
        corners[i] = TransformPoint(boxToPhysics, corner);
    }
    // The hull about the sweep's start, so that the sweep carries it from there.
    kit::ShapeRef box = SweepHull(corners, 8, start, 0.0f);
    if (!box)
        return false;
    DetailedCastRequest sweep = SweepRequest(start, end, box.Get(), request.layerMask, 0);
    sweep.upward = request.upward;
    SweepContacts contacts(1);
    if (!contacts.Run(reader, sweep) || contacts.Count() == 0)
        return false;
    HitFeatureContext features(reader);
    uint32_t surface = 0;
    void* owner = nullptr;
    if (!SweepReportable(*reader, features, contacts[0], &surface, &owner))
        return false;
    SweepPlace(contacts[0], toCaller, out);
    SweepFace(contacts[0], toCaller, out);
    out->surfaceAttribute = surface;
    out->owner = owner;
    return true;
}

bool PhysicsWorldSystem::ProbeCapsuleSupport(const CapsuleCastRequest& request, CastHit* out)
{
    PhysicsWorldQueryAccess access(ForLayerMask{request.layerMask | request.secondaryLayerMask});
    const kit::Reader* reader = access.GetReader();
    SweepCapsule capsule;
    if (reader == nullptr || !SweepMakeCapsule(*this, request, &capsule))
        return false;
    const DetailedCastRequest sweep = SweepCapsuleRequest(capsule, request);
    SweepContacts contacts(request.sixContacts != 0 ? 6 : 4);
    if (!contacts.Run(reader, sweep))
        return false;
    if (request.retry != 0 && contacts.Count() == 0 && contacts.Dropped() && !contacts.Run(reader, sweep))
        return false;
    if (contacts.Count() == 0)
        return false;
    out->supportFlag = AnalyseCapsuleSupport(request, contacts.Contacts(), contacts.Count());
    const Matrix44& toWorld = GetOriginTransform();
    SweepPlace(contacts[0], toWorld, out);
    HitFeatureContext features(reader);
    uint32_t surface = 0;
    void* owner = nullptr;
    if (!SweepReportable(*reader, features, contacts[0], &surface, &owner))
        return false;
    SweepFace(contacts[0], toWorld, out);
    out->surfaceAttribute = surface;
    out->owner = owner;
    return true;
}

bool PhysicsWorldSystem::CastCapsuleHits(const CapsuleCastRequest& request, CastHitArray* hits)
{
    if (hits == nullptr)
        return false;
    hits->count = 0;
    if (hits->capacity <= 0 || hits->hits == nullptr)
        return false;
    PhysicsWorldQueryAccess access(ForLayerMask{request.layerMask | request.secondaryLayerMask});
    const kit::Reader* reader = access.GetReader();
    SweepCapsule capsule;
    if (reader == nullptr || !SweepMakeCapsule(*this, request, &capsule))
        return false;
    SweepContacts contacts(hits->capacity);
    if (!contacts.Run(reader, SweepCapsuleRequest(capsule, request)))
        return false;
    HitFeatureContext features(reader);
    const Matrix44& toWorld = GetOriginTransform();
    for (int32_t i = 0; i < contacts.Count() && hits->count < hits->capacity; ++i) {
        CastHit hit;
        if (!SweepReportable(*reader, features, contacts[i], &hit.surfaceAttribute, &hit.owner))
            continue;
        SweepPlace(contacts[i], toWorld, &hit);
        SweepFace(contacts[i], toWorld, &hit);
        hits->hits[hits->count++] = hit;
    }
    return true;
}

bool PhysicsWorldSystem::TestCubeOccupied(const CubeTestRequest& request, uint8_t* occupied)
{
    *occupied = 0;
    SweepFrameScope scope(*this, request.layerMask, request.frameNode, request.framePosition, request.frameRotation);
    if (!scope.usable)
        return true;
    const kit::Reader* reader = scope.reader;
    const Matrix44& toPhysics = scope.toPhysics;
    const float s = request.halfSize;
    const Vector3 c = request.centre;
    // Along z, then x, then y: a plate across the axis, swept through the cube and back.
    static const int kAxes[3] = {2, 0, 1};
    for (int axis : kAxes) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        kit::Vec4 corners[4];
        static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            kit::Vec4 p(c.x, c.y, c.z, 1.0f);
            p[u] += kSigns[k][0] * s;
            p[v] += kSigns[k][1] * s;
            corners[k] = TransformPoint(toPhysics, p);
        }
        kit::Vec4 low(c.x, c.y, c.z, 1.0f);
        kit::Vec4 high = low;
        low[axis] -= s;
        high[axis] += s;
        const kit::Vec4 from = TransformPoint(toPhysics, low);
        const kit::Vec4 to = TransformPoint(toPhysics, high);
        const kit::Vec4 middle = TransformPoint(toPhysics, kit::Vec4(c.x, c.y, c.z, 1.0f));
        // The plate's corners about the cube's centre, carried to each end of the sweep.
        kit::Vec4 offsets[4];
        for (int k = 0; k < 4; ++k)
            offsets[k] = kit::Vec4(corners[k].x - middle.x, corners[k].y - middle.y, corners[k].z - middle.z, 1.0f);
        kit::ShapeRef plate = kit::ShapeRef::Adopt(kit::MakeQuad(offsets));
        if (!plate)
            continue;
        const kit::Vec4 ends[2][2] = {{from, to}, {to, from}};
        for (const auto& sweepEnds : ends) {
            SweepContacts contacts(1);
            if (contacts.Run(reader, SweepRequest(sweepEnds[0], sweepEnds[1], plate.Get(), request.layerMask, 0)) &&
                contacts.Count() > 0) {
                *occupied = 1;
                return true;
            }
        }
    }
    return true;
}
