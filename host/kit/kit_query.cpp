#include "host/kit/kit_query.h"

#include "host/kit/kit_world_native.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {

namespace {

thread_local QueryCounters t_counters;

// Lends one of the world's query dispatchers to a query for its whole length.
class DispatchLease {
public:
    explicit DispatchLease(WorldNative& world) : m_world(world), m_dispatch(world.TakeQueryDispatch()) {}
    ~DispatchLease() { m_world.ReturnQueryDispatch(std::move(m_dispatch)); }
    DispatchLease(const DispatchLease&) = delete;
    DispatchLease& operator=(const DispatchLease&) = delete;
    QueryDispatch& operator*() const { return *m_dispatch; }

private:
    WorldNative& m_world;
    std::unique_ptr<QueryDispatch> m_dispatch;
};

// One candidate leaf of a body.
struct Leaf {
    const BodyRecord* record;
    BodyId body;
    const btCollisionObject* object;
    const ShapeNative* native;  // the leaf's geometry
    btTransform transform;      // the leaf's native world transform
    btTransform ourTransform;   // the leaf's world transform in our terms (no native offset)
    ShapeKey keyPrefix;         // child << 24 for compound children, else -1 (none)
    uint32_t word;
    uint64_t userData;
};

// Walks both broad-phase trees with an explicit stack. `overlaps(volume)` prunes, `visit(proxy)`
// answers false to end the walk.
template <typename Overlaps, typename Visit>
bool WalkTrees(const btDbvtBroadphase& broadphase, Overlaps&& overlaps, Visit&& visit)
{
    const btDbvtNode* stack[128];
    for (const btDbvt& tree : broadphase.m_sets) {
        if (tree.m_root == nullptr)
            continue;
        int top = 0;
        stack[top++] = tree.m_root;
        while (top > 0) {
            const btDbvtNode* node = stack[--top];
            if (!overlaps(node->volume))
                continue;
            if (node->isleaf()) {
                if (!visit(static_cast<const btBroadphaseProxy*>(node->data)))
                    return false;
            } else if (top + 2 <= 128) {
                stack[top++] = node->childs[1];
                stack[top++] = node->childs[0];
            }
        }
    }
    return true;
}

// Slab test of a ray (origin, direction scaled to the whole length) against a box grown by
// `grow`, up to `maxFraction`.
bool RayHitsBox(const btVector3& origin, const btVector3& delta, const btVector3& lo, const btVector3& hi,
                float maxFraction)
{
    float t0 = 0.0f;
    float t1 = maxFraction;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i];
        const float d = delta[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[i] || o > hi[i])
                return false;
            continue;
        }
        const float inv = 1.0f / d;
        float a = (lo[i] - o) * inv;
        float b = (hi[i] - o) * inv;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}

class LeafWalker {
public:
    LeafWalker(const QueryFilter* filter, const ShapeTagCodec* codec) : m_filter(filter), m_codec(codec) {}

    // Calls `test(leaf)` for every leaf of the body that passes the filter and `wanted(lo, hi)`
    // (the leaf's native bounds); answers false when the test ends the query.
    template <typename Wanted, typename Test>
    bool Leaves(const btBroadphaseProxy* proxy, Wanted&& wanted, Test&& test) const
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BodyRecord* r = WorldNative::RecordOf(object);
        if (r == nullptr || !r->used)
            return true;
        if (m_filter != nullptr && !m_filter->IsBodyEnabled(r->flags))
            return true;
        auto* world = static_cast<WorldNative*>(object->getUserPointer());
        const BodyId body = world->IdOf(WorldNative::SlotOf(object));
        const Shape& shape = *r->shape;
        const btTransform& bodyNative = object->getWorldTransform();
        if (shape.Type() != ShapeType::Compound) {
            Leaf leaf{r, body, object, &shape.Native(), bodyNative, world->BodyTransformOf(*r), kInvalidShapeKey, 0,
                      shape.UserData()};
            return Offer(leaf, wanted, test);
        }
        const btTransform bodyTransform = world->BodyTransformOf(*r);
        const auto* compound = static_cast<const btCompoundShape*>(shape.Native().shape.get());
        const int children = shape.ChildCount();
        for (int i = 0; i < children; ++i) {
            const Shape* child = shape.Child(i);
            Leaf leaf{r, body, object, &child->Native(), bodyNative * compound->getChildTransform(i),
                      bodyTransform * ToNativeTransform(shape.ChildTransform(i)), i << kShapeKeyChildShift, 0,
                      child->UserData()};
            if (m_codec != nullptr) {
                uint32_t word = 0;
                m_codec->Decode(shape.ChildTag(i), &word, &leaf.userData);
                leaf.userData = (leaf.userData & 0xFFFFFFFFull) | static_cast<uint64_t>(word) << 32;
            }
            if (!Offer(leaf, wanted, test))
                return false;
        }
        return true;
    }

private:
    template <typename Wanted, typename Test>
    bool Offer(Leaf& leaf, Wanted& wanted, Test& test) const
    {
        btVector3 lo, hi;
        leaf.native->shape->getAabb(leaf.transform, lo, hi);
        if (!wanted(lo, hi))
            return true;
        leaf.word = leaf.record->filterWord;
        if ((leaf.word & 0xFu) == 0)
            leaf.word = static_cast<uint32_t>(leaf.userData >> 32);
        if (m_filter != nullptr && !m_filter->IsHitEnabled(leaf.word, leaf.userData))
            return true;
        return test(leaf);
    }

    const QueryFilter* m_filter;
    const ShapeTagCodec* m_codec;
};

// The key of a hit on a leaf from the native shape part and triangle index.
bool LeafKey(const Leaf& leaf, const btCollisionWorld::LocalShapeInfo* info, const btVector3& worldPoint,
             ShapeKey* key)
{
    ShapeKey inner = kInvalidShapeKey;
    const ShapeNative& n = *leaf.native;
    if (info != nullptr && n.heightSource != nullptr) {
        // Height fields report the cell's column as the part and its row as the triangle.
        const int column = info->m_shapePart;
        const int row = info->m_triangleIndex;
        if (n.heightSource->IsHole(column, row))
            return false;
        inner = HeightFieldKey(n, column, row, leaf.ourTransform.invXform(worldPoint));
    } else if (info != nullptr && n.meshArrays != nullptr) {
        inner = info->m_triangleIndex;
    } else if (info != nullptr && n.scaledFrom) {
        inner = info->m_triangleIndex;
    }
    if (leaf.keyPrefix == kInvalidShapeKey)
        *key = inner;
    else
        *key = leaf.keyPrefix | (inner & kShapeKeyChildMask);
    return true;
}

QueryHit MakeHit(const Leaf& leaf, const btVector3& point, const btVector3& normal, float fraction, ShapeKey key)
{
    QueryHit hit;
    hit.position = FromNative(point);
    hit.normal = FromNative(normal);
    hit.fraction = fraction;
    hit.body = leaf.body;
    hit.key = key;
    hit.word = leaf.word;
    hit.shapeUserData = leaf.userData;
    return hit;
}

struct LeafRayResult final : btCollisionWorld::RayResultCallback {
    LeafRayResult(const Leaf& l, HitCollector& h, const btVector3& f, const btVector3& t)
        : leaf(l), hits(h), from(f), to(t)
    {
        m_closestHitFraction = std::min(1.0f, hits.EarlyOutFraction());
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btVector3 point = from.lerp(to, result.m_hitFraction);
        ShapeKey key;
        if (!LeafKey(leaf, result.m_localShapeInfo, point, &key))
            return m_closestHitFraction;  // a hole: the ray goes on
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal : leaf.transform.getBasis() * result.m_hitNormalLocal;
        hits.AddHit(MakeHit(leaf, point, normal, result.m_hitFraction, key));
        m_closestHitFraction = std::min(1.0f, hits.EarlyOutFraction());
        return m_closestHitFraction;
    }

    const Leaf& leaf;
    HitCollector& hits;
    btVector3 from, to;
};

struct LeafCastResult final : btCollisionWorld::ConvexResultCallback {
    LeafCastResult(const Leaf& l, HitCollector& h) : leaf(l), hits(h)
    {
        m_closestHitFraction = std::min(1.0f, hits.EarlyOutFraction());
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        ShapeKey key;
        if (!LeafKey(leaf, result.m_localShapeInfo, result.m_hitPointLocal, &key))
            return m_closestHitFraction;
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal : leaf.transform.getBasis() * result.m_hitNormalLocal;
        hits.AddHit(MakeHit(leaf, result.m_hitPointLocal, normal, result.m_hitFraction, key));
        m_closestHitFraction = std::min(1.0f, hits.EarlyOutFraction());
        return m_closestHitFraction;
    }

    const Leaf& leaf;
    HitCollector& hits;
};

// Gathers the nearest point pair of one leaf test.
struct NearestPoint final : btManifoldResult {
    NearestPoint(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, float maxDistance)
        : btManifoldResult(a, b)
    {
        m_closestPointDistanceThreshold = maxDistance;
    }

    void addContactPoint(const btVector3& normalOnB, const btVector3& pointInWorld, btScalar depth) override
    {
        if (depth > m_closestPointDistanceThreshold || (found && depth >= distance))
            return;
        // The pair may come swapped: the point and normal must be the leaf's.
        const bool swapped = m_body0Wrap->getCollisionObject() != m_query;
        found = true;
        distance = depth;
        if (!swapped) {
            point = pointInWorld;
            normal = normalOnB;
            part = m_partId1;
            index = m_index1;
        } else {
            point = pointInWorld + normalOnB * depth;
            normal = -normalOnB;
            part = m_partId0;
            index = m_index0;
        }
    }

    const btCollisionObject* m_query = nullptr;
    bool found = false;
    float distance = 0.0f;
    btVector3 point, normal;
    int part = -1, index = -1;
};

// Closest points between the query shape and one leaf, by a dispatcher the query holds alone;
// a point pair within maxDistance goes to the collector. Answers false to end the query.
bool ReportClosest(QueryDispatch& d, const btCollisionObject& queryObject, const btTransform& queryTransform,
                   const Leaf& leaf, float maxDistance, HitCollector& hits)
{
    btCollisionObjectWrapper wa(nullptr, queryObject.getCollisionShape(), &queryObject, queryTransform, -1, -1);
    btCollisionObjectWrapper wb(nullptr, leaf.native->shape.get(), leaf.object, leaf.transform, -1, -1);
    btCollisionAlgorithm* algorithm = d.dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (algorithm == nullptr)
        return true;
    NearestPoint result(&wa, &wb, maxDistance);
    result.m_query = &queryObject;
    algorithm->processCollision(&wa, &wb, d.info, &result);
    algorithm->~btCollisionAlgorithm();
    d.dispatcher.freeCollisionAlgorithm(algorithm);
    ++t_counters.closest;
    if (!result.found)
        return true;
    btCollisionWorld::LocalShapeInfo info{result.part, result.index};
    const bool hasInfo = result.part >= 0 || result.index >= 0;
    ShapeKey key;
    if (LeafKey(leaf, hasInfo ? &info : nullptr, result.point, &key))
        hits.AddHit(MakeHit(leaf, result.point, result.normal, result.distance, key));
    return !hits.Stopped();
}

// Walks the bodies whose bounds meet the box [lo, hi]; `perBody(proxy, overlaps)` offers a
// body's leaves (with `overlaps` as their bounds test) and answers false to end the walk.
template <typename PerBody>
void WalkBox(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi, PerBody&& perBody)
{
    auto overlaps = [&](const btVector3& a, const btVector3& b) { return TestAabbAgainstAabb2(lo, hi, a, b); };
    WalkTrees(
        broadphase, [&](const btDbvtVolume& v) { return overlaps(v.Mins(), v.Maxs()); },
        [&](const btBroadphaseProxy* proxy) { return perBody(proxy, overlaps); });
}

bool FiniteTransform(const QsTransform& t)
{
    return t.translation.IsFinite3() && t.rotation.IsFinite() && t.rotation.Dot(t.rotation) > 1e-12f;
}

btTransform Placement(const QsTransform& t)
{
    return btTransform(ToNative(t.rotation.Normalized()), ToNative(t.translation));
}

}  // namespace

QueryCounters& ThreadQueryCounters()
{
    return t_counters;
}

int PairFilter::FilterPairs(BodyPair* pairs, int count) const
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (Accept(pairs[i]))
            pairs[kept++] = pairs[i];
    }
    return kept;
}

bool Reader::CastRay(const RayQuery& query, HitCollector& hits) const
{
    if (!query.from.IsFinite3() || !query.to.IsFinite3())
        return false;
    ++t_counters.rayCalls;
    const btVector3 from = ToNative(query.from);
    const btVector3 to = ToNative(query.to);
    const btVector3 delta = to - from;
    const btTransform fromT(btQuaternion::getIdentity(), from);
    const btTransform toT(btQuaternion::getIdentity(), to);
    const LeafWalker walker(query.filter, query.codec);
    auto wanted = [&](const btVector3& lo, const btVector3& hi) {
        return RayHitsBox(from, delta, lo, hi, std::min(1.0f, hits.EarlyOutFraction()));
    };
    auto test = [&](const Leaf& leaf) {
        LeafRayResult result(leaf, hits, from, to);
        ++t_counters.rays;
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(leaf.object),
                                        leaf.native->shape.get(), leaf.transform, result);
        return !hits.Stopped();
    };
    WalkTrees(
        m_native->broadphase,
        [&](const btDbvtVolume& v) { return RayHitsBox(from, delta, v.Mins(), v.Maxs(), std::min(1.0f, hits.EarlyOutFraction())); },
        [&](const btBroadphaseProxy* proxy) { return walker.Leaves(proxy, wanted, test); });
    return true;
}

bool Reader::CastShape(const ShapeCastQuery& query, HitCollector& hits, HitCollector* startHits) const
{
    if (query.shape == nullptr || !query.shape->IsConvex() || !FiniteTransform(query.start) ||
        !query.displacement.IsFinite3())
        return false;
    ++t_counters.castCalls;
    const auto* cast = static_cast<const btConvexShape*>(query.shape->Native().shape.get());
    const btTransform fromT = PlaceNative(query.shape->Native(), Placement(query.start));
    btTransform toT = fromT;
    toT.setOrigin(fromT.getOrigin() + ToNative(query.displacement));
    const btVector3 delta = toT.getOrigin() - fromT.getOrigin();
    // The cast shape's bounds about its origin grow every box the sweep's centre line meets.
    btVector3 lo, hi;
    cast->getAabb(btTransform(fromT.getBasis(), btVector3(0, 0, 0)), lo, hi);
    const btVector3 origin = fromT.getOrigin();
    auto sweptHits = [&](const btVector3& boxLo, const btVector3& boxHi) {
        return RayHitsBox(origin, delta, boxLo - hi, boxHi - lo, std::min(1.0f, hits.EarlyOutFraction()));
    };
    btCollisionObject queryObject;
    queryObject.setCollisionShape(const_cast<btConvexShape*>(cast));
    queryObject.setWorldTransform(fromT);
    const LeafWalker walker(query.filter, query.codec);
    std::optional<DispatchLease> lease;
    if (startHits != nullptr)
        lease.emplace(*m_native);
    auto test = [&](const Leaf& leaf) {
        if (startHits != nullptr) {
            btVector3 llo, lhi;
            leaf.native->shape->getAabb(leaf.transform, llo, lhi);
            if (TestAabbAgainstAabb2(origin + lo, origin + hi, llo, lhi))
                ReportClosest(**lease, queryObject, fromT, leaf, 0.0f, *startHits);
        }
        LeafCastResult result(leaf, hits);
        ++t_counters.sweeps;
        btCollisionWorld::objectQuerySingle(cast, fromT, toT, const_cast<btCollisionObject*>(leaf.object),
                                            leaf.native->shape.get(), leaf.transform, result, 0.0f);
        return !hits.Stopped();
    };
    WalkTrees(
        m_native->broadphase, [&](const btDbvtVolume& v) { return sweptHits(v.Mins(), v.Maxs()); },
        [&](const btBroadphaseProxy* proxy) { return walker.Leaves(proxy, sweptHits, test); });
    return true;
}

bool Reader::QueryAabb(const AabbQuery& query, HitCollector& hits) const
{
    if (!query.min.IsFinite3() || !query.max.IsFinite3())
        return false;
    const LeafWalker walker(query.filter, query.codec);
    auto test = [&](const Leaf& leaf) {
        const btVector3 centre = leaf.transform.getOrigin();
        const ShapeKey key = leaf.keyPrefix == kInvalidShapeKey ? kInvalidShapeKey : (leaf.keyPrefix | kShapeKeyChildMask);
        hits.AddHit(MakeHit(leaf, centre, btVector3(0, 0, 0), 0.0f, key));
        return !hits.Stopped();
    };
    WalkBox(m_native->broadphase, ToNative(query.min), ToNative(query.max),
            [&](const btBroadphaseProxy* proxy, auto& overlaps) { return walker.Leaves(proxy, overlaps, test); });
    return true;
}

bool Reader::QueryAabbBodies(const AabbQuery& query, BodyCollector& bodies) const
{
    if (!query.min.IsFinite3() || !query.max.IsFinite3())
        return false;
    const LeafWalker walker(query.filter, query.codec);
    WalkBox(m_native->broadphase, ToNative(query.min), ToNative(query.max),
        [&](const btBroadphaseProxy* proxy, auto& overlaps) {
            // A body counts once, for its first leaf inside the box that the filter accepts.
            bool found = false;
            BodyId body = kInvalidBodyId;
            walker.Leaves(proxy, overlaps, [&](const Leaf& leaf) {
                found = true;
                body = leaf.body;
                return false;
            });
            if (found)
                bodies.AddBody(body);
            return true;
        });
    return true;
}

bool Reader::ClosestPoints(const ClosestPointsQuery& query, HitCollector& hits) const
{
    if (query.shape == nullptr || !query.shape->IsConvex() || !FiniteTransform(query.transform) ||
        !std::isfinite(query.maxDistance) || query.maxDistance < 0.0f)
        return false;
    const btTransform placed = PlaceNative(query.shape->Native(), Placement(query.transform));
    btCollisionObject queryObject;
    queryObject.setCollisionShape(query.shape->Native().shape.get());
    queryObject.setWorldTransform(placed);
    btVector3 lo, hi;
    query.shape->Native().shape->getAabb(placed, lo, hi);
    const btVector3 grow(query.maxDistance, query.maxDistance, query.maxDistance);
    const LeafWalker walker(query.filter, query.codec);
    DispatchLease lease(*m_native);
    auto test = [&](const Leaf& leaf) {
        return ReportClosest(*lease, queryObject, placed, leaf, std::min(query.maxDistance, hits.EarlyOutFraction()), hits);
    };
    WalkBox(m_native->broadphase, lo - grow, hi + grow,
            [&](const btBroadphaseProxy* proxy, auto& overlaps) { return walker.Leaves(proxy, overlaps, test); });
    return true;
}

// ---------------------------------------------------------------------------------------------

bool ConvexConvexClosest(const Shape& a, const QsTransform& ta, const Shape& b, const QsTransform& tb, Vec4* onA,
                         Vec4* onB, float* distance)
{
    if (!a.IsConvex() || !b.IsConvex() || !FiniteTransform(ta) || !FiniteTransform(tb))
        return false;
    const auto* sa = static_cast<const btConvexShape*>(a.Native().shape.get());
    const auto* sb = static_cast<const btConvexShape*>(b.Native().shape.get());
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(sa, sb, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = PlaceNative(a.Native(), Placement(ta));
    input.m_transformB = PlaceNative(b.Native(), Placement(tb));
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult)
        return false;
    // The collector gives the point on B and the normal from B to A.
    if (onB != nullptr)
        *onB = FromNative(result.m_pointInWorld);
    if (onA != nullptr)
        *onA = FromNative(result.m_pointInWorld + result.m_normalOnBInWorld * result.m_distance);
    if (distance != nullptr)
        *distance = result.m_distance;
    return true;
}

namespace {

constexpr int kMaxPointSet = 256;

bool FinitePoints(const Vec4* points, int count)
{
    if (points == nullptr || count < 1 || count > kMaxPointSet)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!points[i].IsFinite3())
            return false;
    }
    return true;
}

// GJK (EPA when they overlap) between the hulls of two point sets, each read in place as a
// point cloud of native vectors on the stack.
bool PointSetsClosest(const Vec4* a, int countA, const Vec4* b, int countB, btPointCollector* result)
{
    btVector3 pointsA[kMaxPointSet];
    btVector3 pointsB[kMaxPointSet];
    for (int i = 0; i < countA; ++i)
        pointsA[i] = ToNative(a[i]);
    for (int i = 0; i < countB; ++i)
        pointsB[i] = ToNative(b[i]);
    btConvexPointCloudShape hullA(pointsA, countA, btVector3(1, 1, 1), false);
    btConvexPointCloudShape hullB(pointsB, countB, btVector3(1, 1, 1), false);
    hullA.setMargin(0.0f);
    hullB.setMargin(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&hullA, &hullB, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = btTransform::getIdentity();
    input.m_transformB = btTransform::getIdentity();
    ++t_counters.closest;
    gjk.getClosestPoints(input, *result, nullptr);
    return result->m_hasResult;
}

// Where the segment passes through the convex polygon's plane inside the polygon.
bool SegmentCrossesPolygon(Vec4 a, Vec4 b, const Vec4* polygon, int count, Vec4* out)
{
    Vec4 normal;
    for (int i = 0; i < count; ++i) {
        const Vec4 p = polygon[i];
        const Vec4 q = polygon[(i + 1) % count];
        normal = normal + Vec4((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y), 0.0f);
    }
    const float da = (a - polygon[0]).Dot3(normal);
    const float db = (b - polygon[0]).Dot3(normal);
    if (!(normal.LengthSquared3() > 0.0f) || (da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f) || da == db)
        return false;
    const Vec4 point = a + (b - a) * (da / (da - db));
    for (int i = 0; i < count; ++i) {
        const Vec4 edge = polygon[(i + 1) % count] - polygon[i];
        if (edge.Cross(point - polygon[i]).Dot3(normal) < -1e-6f)
            return false;
    }
    *out = Vec4(point.x, point.y, point.z, 0.0f);
    return true;
}

}  // namespace

bool ConvexConvexClosest(const Vec4* a, int countA, const Vec4* b, int countB, Vec4* onA, Vec4* onB, float* distance,
                         Vec4* normal)
{
    if (!FinitePoints(a, countA) || !FinitePoints(b, countB))
        return false;
    btPointCollector result;
    if (!PointSetsClosest(a, countA, b, countB, &result))
        return false;
    if (onB != nullptr)
        *onB = FromNative(result.m_pointInWorld);
    if (onA != nullptr)
        *onA = FromNative(result.m_pointInWorld + result.m_normalOnBInWorld * result.m_distance);
    if (distance != nullptr)
        *distance = result.m_distance;
    if (normal != nullptr)
        *normal = FromNative(result.m_normalOnBInWorld);
    return true;
}

bool SegmentPolygonClosest(Vec4 a, Vec4 b, const Vec4* polygon, int count, Vec4* onSegment, Vec4* onPolygon,
                           float* distance)
{
    if (count < 3 || !FinitePoints(polygon, count) || !a.IsFinite3() || !b.IsFinite3())
        return false;
    // The segment and the polygon are both convex: GJK between the two hulls finds their
    // closest points.
    // Two flat hulls that cross have no useful penetration depth: the crossing point is the
    // answer, found before GJK would fall into its (costly) penetration search.
    Vec4 crossing;
    if (SegmentCrossesPolygon(a, b, polygon, count, &crossing)) {
        if (onPolygon != nullptr)
            *onPolygon = crossing;
        if (onSegment != nullptr)
            *onSegment = crossing;
        if (distance != nullptr)
            *distance = 0.0f;
        return true;
    }
    const Vec4 segment[2] = {a, b};
    btPointCollector result;
    if (!PointSetsClosest(segment, 2, polygon, count, &result))
        return false;
    const float d = std::max(0.0f, result.m_distance);
    if (onPolygon != nullptr)
        *onPolygon = FromNative(result.m_pointInWorld);
    if (onSegment != nullptr)
        *onSegment = FromNative(result.m_pointInWorld + result.m_normalOnBInWorld * d);
    if (distance != nullptr)
        *distance = d;
    return true;
}

}  // namespace kit
