// The synchronous queries of the collision query manager and the writers that turn the physics
// side's records into the caller's output records.
#include "physics/CollisionBody.h"
#include "physics/CollisionQueryManager.h"
#include "physics/MapSurface.h"
#include "physics/PhysicsQueryInterface.h"
#include "physics/ShapeDescs.h"
#include "physics/ShapeSweepRequests.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <new>

namespace {

// A request from a WorldPosition and a delta: the start sector is the frame.
CastRequest QueryRequest(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask)
{
    CastRequest r;
    r.frameNode = start.sector;
    r.start = start.local;
    r.end = {start.local.x + delta.x, start.local.y + delta.y, start.local.z + delta.z};
    r.layerMask = layerMask;
    r.radius = radius;
    return r;
}

// A request in a scene node's frame: the node's parent, its local position and rotation.
CastRequest QueryNodeRequest(const CastOwnerFilter* filter, SceneNode* node, float radius, const Vector3& start,
                             const Vector3& delta, uint64_t layerMask)
{
    CastRequest r;
    r.frameNode = node != nullptr ? node->GetParent() : nullptr;
    if (node != nullptr) {
        const float* p = node->GetPosition();
        const float* a = node->GetRotation();
        r.framePosition = {p[0], p[1], p[2]};
        r.frameRotation = {a[0], a[1], a[2]};
    }
    r.start = start;
    r.end = {start.x + delta.x, start.y + delta.y, start.z + delta.z};
    r.layerMask = layerMask;
    r.ownerFilter = filter;
    r.radius = radius;
    return r;
}

CollisionBody* QueryBodyOf(void* owner) { return static_cast<CollisionBody*>(owner); }

Vector3 QueryPoint(const Matrix44& m, const Vector3& p)
{
    Vector3 out = p;
    Matrix44::TransformPointInPlace(&out, m);
    return out;
}

Vector3 QueryDirection(const Matrix44& rotation, const Vector3& d)
{
    Vector3 turned = d;
    Matrix44::TransformPointInPlace(&turned, rotation);
    Vector3 out;
    Vector3::Normalized(&out, turned);
    return out;
}

// The body's properties for the hit's surface attribute, the colour through the map override.
void QueryFillProperties(CollisionDetailedHit* out, bool mapOverride)
{
    if (out->body == nullptr)
        return;
    const uint32_t child = out->surfaceAttribute;
    out->surfaceId = out->body->GetChildSurfaceId(child);
    out->surfaceValue = out->body->GetChildSurfaceValue(child);
    out->filter = out->body->GetChildFilter(child);
    out->userValue = out->body->GetChildUserValue(child);
    const uint32_t colour = out->body->GetChildSurfaceColour(child);
    out->surfaceColour = mapOverride ? SurfaceColourForMap(out->surfaceId, colour) : colour;
}

// A detailed hit from a cast hit; with a frame node its local matrix takes the hit from the
// node's space into the parent's.
void QueryDetailedFromCast(const CastHit& hit, SceneNode* sector, const SceneNode* frameNode, CollisionDetailedHit* out)
{
    *out = CollisionDetailedHit{};
    out->sector = sector;
    out->body = QueryBodyOf(hit.owner);
    out->point = hit.point;
    out->shapePosition = hit.shapePosition;
    out->normal = hit.normal;
    out->faceNormal = hit.faceNormal;
    out->vertexCount = std::clamp(hit.vertexCount, 0, 4);
    for (int32_t i = 0; i < out->vertexCount; ++i)
        out->vertices[i] = hit.vertices[i];
    out->surfaceAttribute = hit.surfaceAttribute;
    if (frameNode != nullptr) {
        Matrix44 m;
        Matrix44::FromTranslationRotationScale(&m, frameNode->GetPosition(), frameNode->GetRotation(),
                                               frameNode->GetScale());
        float angles[3];
        Matrix44::ToEulerAngles(m, angles);
        Matrix44 rotation;
        Matrix44::FromEulerAngles(&rotation, angles);
        out->point = QueryPoint(m, out->point);
        out->shapePosition = QueryPoint(m, out->shapePosition);
        for (int32_t i = 0; i < out->vertexCount; ++i)
            out->vertices[i] = QueryPoint(m, out->vertices[i]);
        out->normal = QueryDirection(rotation, out->normal);
        out->faceNormal = QueryDirection(rotation, out->faceNormal);
    }
    QueryFillProperties(out, true);
}

// The list's raw buffer as `count` fresh records of T.
template <typename T>
T* QueryRawRecords(CollisionResultList* list, int32_t count)
{
    auto* records = static_cast<T*>(list->RawBuffer());
    for (int32_t i = 0; i < count; ++i)
        new (&records[i]) T();
    return records;
}

// A ContactHit as a detailed hit: no transform, no map override.
void QueryDetailedFromContact(const ContactHit& hit, SceneNode* sector, CollisionDetailedHit* out)
{
    *out = CollisionDetailedHit{};
    out->sector = sector;
    out->body = reinterpret_cast<CollisionBody*>(static_cast<uintptr_t>(hit.owner));
    out->point = {hit.position[0], hit.position[1], hit.position[2]};
    out->shapePosition = {hit.pushedPosition[0], hit.pushedPosition[1], hit.pushedPosition[2]};
    out->normal = {hit.normal[0], hit.normal[1], hit.normal[2]};
    out->faceNormal = {hit.featureNormal[0], hit.featureNormal[1], hit.featureNormal[2]};
    out->vertexCount = std::clamp(hit.vertexCount, 0, 4);
    for (int32_t i = 0; i < out->vertexCount; ++i)
        out->vertices[i] = {hit.vertices[i][0], hit.vertices[i][1], hit.vertices[i][2]};
    out->surfaceAttribute = hit.surfaceAttribute;
    QueryFillProperties(out, false);
}

// A part shape for the overlap queries: spheres, capsules, boxes and cylinders only.
bool QueryPartShape(const PlacedShape& placed, const CollisionQueryRunner& runner, PartShapeDesc* out)
{
    const ShapeDescKind kind = placed.shape.kind;
    if (kind != ShapeDescKind::Sphere && kind != ShapeDescKind::Capsule && kind != ShapeDescKind::Box &&
        kind != ShapeDescKind::Cylinder)
        return false;
    ToPartShapeDesc(placed.shape, out);
    const Vector3 at = runner.ToPhysicsSpace(placed.position);
    out->position[0] = at.x, out->position[1] = at.y, out->position[2] = at.z;
    out->rotation[0] = placed.rotation.x, out->rotation[1] = placed.rotation.y, out->rotation[2] = placed.rotation.z;
    out->flags = 1;
    return true;
}

}  // namespace

int32_t CollisionQueryManager::CastRay(float radius, const WorldPosition& start, const Vector3& delta,
                                       uint64_t layerMask, uint32_t, uint32_t, CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    const CastRequest request = QueryRequest(radius, start, delta, layerMask);
    const int32_t capacity = list->Capacity();
    CastHitArray hits{0, capacity, capacity > 0 ? QueryRawRecords<CastHit>(list, capacity) : nullptr};
    if (!m_runner.query->CastHits(request, &hits))
        return 0;
    auto* output = static_cast<CollisionRayHit*>(list->OutputBuffer());
    for (int32_t i = 0; i < hits.count && output != nullptr; ++i)
        output[i] = CollisionRayHit{request.frameNode, QueryBodyOf(hits.hits[i].owner), hits.hits[i].point,
                                    hits.hits[i].shapePosition};
    return hits.count;
}

int32_t CollisionQueryManager::RunDetailedCast(const CastRequest& request, SceneNode* frameNode, SceneNode* sector,
                                               CollisionResultList* list) const
{
    const int32_t capacity = list->Capacity();
    CastHitArray hits{0, capacity, capacity > 0 ? QueryRawRecords<CastHit>(list, capacity) : nullptr};
    if (!m_runner.query->CastHits(request, &hits))
        return 0;
    auto* output = static_cast<CollisionDetailedHit*>(list->OutputBuffer());
    for (int32_t i = 0; i < hits.count && output != nullptr; ++i)
        QueryDetailedFromCast(hits.hits[i], sector, frameNode, &output[i]);
    return hits.count;
}

int32_t CollisionQueryManager::CastRayDetailed(float radius, const WorldPosition& start, const Vector3& delta,
                                               uint64_t layerMask, uint32_t membershipMask, uint32_t,
                                               CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    CastRequest request = QueryRequest(radius, start, delta, layerMask);
    request.membershipMask = membershipMask;
    return RunDetailedCast(request, nullptr, start.sector, list);
}

int32_t CollisionQueryManager::CastRayFromNode(const CastOwnerFilter* filter, SceneNode* node, float radius,
                                               const Vector3& start, const Vector3& delta, uint64_t layerMask, uint32_t,
                                               CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    const CastRequest request = QueryNodeRequest(filter, node, radius, start, delta, layerMask);
    return RunDetailedCast(request, node, request.frameNode, list);
}

int32_t CollisionQueryManager::RunBodyCast(const CastRequest& request, CollisionResultList* list) const
{
    const int32_t capacity = list->Capacity();
    CastOwnerArray owners{0, capacity, capacity > 0 ? QueryRawRecords<void*>(list, capacity) : nullptr};
    if (!m_runner.query->CastOwners(request, &owners))
        return 0;
    auto* output = static_cast<CollisionBody**>(list->OutputBuffer());
    for (int32_t i = 0; i < owners.count && output != nullptr; ++i)
        output[i] = QueryBodyOf(owners.owners[i]);
    return owners.count;
}

int32_t CollisionQueryManager::CastRayBodies(float radius, const WorldPosition& start, const Vector3& delta,
                                             uint64_t layerMask, uint32_t, uint32_t, CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    return RunBodyCast(QueryRequest(radius, start, delta, layerMask), list);
}

int32_t CollisionQueryManager::CastRayBodiesFromNode(const CastOwnerFilter* filter, SceneNode* node, float radius,
                                                     const Vector3& start, const Vector3& delta, uint64_t layerMask,
                                                     uint32_t, CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    return RunBodyCast(QueryNodeRequest(filter, node, radius, start, delta, layerMask), list);
}

bool CollisionQueryManager::CastAnyHit(float radius, const WorldPosition& start, const Vector3& delta,
                                       uint64_t layerMask, uint32_t membershipMask) const
{
    if (m_suspended != 0 || m_runner.query == nullptr)
        return false;
    CastRequest request = QueryRequest(radius, start, delta, layerMask);
    request.membershipMask = membershipMask;
    return m_runner.query->CastAny(request);
}

bool CollisionQueryManager::CastClosestHit(float radius, const WorldPosition& start, const Vector3& delta,
                                           uint64_t layerMask, CollisionRayHit* out) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || out == nullptr)
        return false;
    const CastRequest request = QueryRequest(radius, start, delta, layerMask);
    CastHit hit;
    if (!m_runner.query->CastClosestHit(request, &hit))
        return false;
    *out = CollisionRayHit{request.frameNode, QueryBodyOf(hit.owner), hit.point, hit.shapePosition};
    return true;
}

bool CollisionQueryManager::CastClosestHitDetailed(float radius, const WorldPosition& start, const Vector3& delta,
                                                   uint64_t layerMask, CollisionDetailedHit* out) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || out == nullptr)
        return false;
    CastHit hit;
    if (!m_runner.query->CastClosestHit(QueryRequest(radius, start, delta, layerMask), &hit))
        return false;
    QueryDetailedFromCast(hit, start.sector, nullptr, out);
    return true;
}

bool CollisionQueryManager::CastClosestBody(float radius, const WorldPosition& start, const Vector3& delta,
                                            uint64_t layerMask, CollisionBody** out) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || out == nullptr)
        return false;
    void* owner = nullptr;
    if (!m_runner.query->CastFirstOwner(QueryRequest(radius, start, delta, layerMask), &owner))
        return false;
    *out = QueryBodyOf(owner);
    return true;
}

int32_t CollisionQueryManager::RunOverlaps(const PlacedShape& shape, uint64_t layerMask, CollisionResultList* list,
                                           bool detailed) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    PartShapeDesc part;
    if (!QueryPartShape(shape, m_runner, &part))
        return 0;
    const int32_t capacity = list->Capacity();
    if (capacity <= 0)
        return 0;
    PenetrationList found{0, capacity, nullptr};
    bool ran = false;
    if (detailed) {
        found.entries = QueryRawRecords<ContactHit>(list, capacity);
        ran = m_runner.query->QueryShapeContacts(part, layerMask, &found);
    } else {
        found.entries = QueryRawRecords<uint64_t>(list, capacity);
        ran = m_runner.query->QueryShapeOwners(part, layerMask, &found);
    }
    if (!ran)
        return 0;
    const int32_t count = std::min(found.count, capacity);
    if (list->OutputBuffer() == nullptr)
        return count;
    if (detailed) {
        auto* output = static_cast<CollisionDetailedHit*>(list->OutputBuffer());
        const auto* contacts = static_cast<const ContactHit*>(found.entries);
        for (int32_t i = 0; i < count; ++i)
            QueryDetailedFromContact(contacts[i], m_runner.originNode, &output[i]);
    } else {
        auto* output = static_cast<CollisionBody**>(list->OutputBuffer());
        const auto* owners = static_cast<const uint64_t*>(found.entries);
        for (int32_t i = 0; i < count; ++i)
            output[i] = reinterpret_cast<CollisionBody*>(static_cast<uintptr_t>(owners[i]));
    }
    return count;
}

int32_t CollisionQueryManager::QueryOverlaps(const PlacedShape& shape, uint64_t layerMask,
                                             CollisionResultList* list) const
{
    return RunOverlaps(shape, layerMask, list, false);
}

int32_t CollisionQueryManager::QueryOverlapsDetailed(const PlacedShape& shape, uint64_t layerMask,
                                                     CollisionResultList* list) const
{
    return RunOverlaps(shape, layerMask, list, true);
}

int32_t CollisionQueryManager::CastFromFrame(float radius, float axisLength, const Vector3& orientation,
                                             const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                                             uint32_t, CollisionResultList* list) const
{
    if (m_suspended != 0 || m_runner.query == nullptr || list == nullptr)
        return 0;
    CapsuleCastRequest request;
    request.layerMask = layerMask;
    if (start.sector != nullptr)
        start.sector->GetWorldMatrix(&request.placement);
    request.start = start.local;
    request.end = {start.local.x + delta.x, start.local.y + delta.y, start.local.z + delta.z};
    Matrix44 turn;
    const float angles[3] = {orientation.x, orientation.y, orientation.z};
    Matrix44::FromEulerAngles(&turn, angles);
    request.halfAxis = QueryPoint(turn, Vector3{0.0f, axisLength, 0.0f});
    request.radius = radius;
    const int32_t capacity = list->Capacity();
    CastHitArray hits{0, capacity, capacity > 0 ? QueryRawRecords<CastHit>(list, capacity) : nullptr};
    if (!m_runner.query->CastCapsuleHits(request, &hits))
        return 0;
    // The capsule's hits come back in world space: into the start sector's space they go.
    Matrix44 toSector;
    Matrix44::InverseAffine(request.placement, &toSector);
    Matrix44 turnToSector = toSector;
    turnToSector.m[3][0] = turnToSector.m[3][1] = turnToSector.m[3][2] = 0.0f;
    auto* output = static_cast<CollisionDetailedHit*>(list->OutputBuffer());
    for (int32_t i = 0; i < hits.count && output != nullptr; ++i) {
        CastHit hit = hits.hits[i];
        hit.point = QueryPoint(toSector, hit.point);
        hit.shapePosition = QueryPoint(toSector, hit.shapePosition);
        for (int32_t v = 0; v < std::clamp(hit.vertexCount, 0, 4); ++v)
            hit.vertices[v] = QueryPoint(toSector, hit.vertices[v]);
        hit.normal = QueryPoint(turnToSector, hit.normal);
        hit.faceNormal = QueryPoint(turnToSector, hit.faceNormal);
        QueryDetailedFromCast(hit, start.sector, nullptr, &output[i]);
    }
    return hits.count;
}
