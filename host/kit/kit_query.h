#pragma once
// Queries of a world's reader (rays, shape casts, bounding boxes, closest points), their
// collectors and filters, and two geometry routines.
//
// A query walks both broad-phase trees of the world with its own stack, pruned by the
// collector's early-out fraction. For every candidate leaf (a body's shape, or each child of
// a compound) it asks the query filter once, with the body's filter word (the leaf shape's
// word, the high half of its user data, when the body's word has group 0) and the leaf's user
// data; a refused leaf is skipped. Queries keep no state in the world: any number of threads
// may query one world at once while no writer or step runs. Collectors belong to the calling
// thread.
#include "host/kit/kit_math.h"
#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"

#include <cfloat>
#include <cstdint>

namespace kit {

struct QueryHit {
    Vec4 position;  // on the hit leaf, world space
    Vec4 normal;    // away from the hit leaf
    float fraction = 1.0f;  // along a ray or cast; the distance for closest points
    BodyId body = kInvalidBodyId;
    ShapeKey key = kInvalidShapeKey;
    uint32_t word = 0;  // the word the filter saw
    uint64_t shapeUserData = 0;  // the hit leaf shape's user data
};

// Asked once per candidate leaf; false drops the leaf.
class QueryFilter {
public:
    virtual ~QueryFilter() = default;
    virtual bool IsHitEnabled(uint32_t word, uint64_t leafUserData) const = 0;
    // Asked once per body before its leaves, with the body's flags.
    virtual bool IsBodyEnabled(uint32_t bodyFlags) const
    {
        (void)bodyFlags;
        return true;
    }
};

// Turns a compound instance's 16-bit tag into the word and user data its hits report.
class ShapeTagCodec {
public:
    virtual ~ShapeTagCodec() = default;
    virtual void Decode(uint16_t tag, uint32_t* word, uint64_t* userData) const = 0;
};

// Receives hits. The early-out fraction bounds what the query still looks for: hits beyond
// it are not reported (a closest-hit collector lowers it to its best hit).
class HitCollector {
public:
    virtual ~HitCollector() = default;
    virtual void AddHit(const QueryHit& hit) = 0;
    virtual void Reset()
    {
        m_count = 0;
        m_earlyOut = FLT_MAX;
        m_stopped = false;
    }
    float EarlyOutFraction() const { return m_earlyOut; }
    // Set by a collector that wants nothing more: the query ends.
    bool Stopped() const { return m_stopped; }
    int Count() const { return m_count; }
    uint32_t hints = 0;  // stored for the caller; the queries do not read them

protected:
    float m_earlyOut = FLT_MAX;
    int m_count = 0;
    bool m_stopped = false;
};

class ClosestHitCollector final : public HitCollector {
public:
    void AddHit(const QueryHit& hit) override
    {
        if (hit.fraction < m_earlyOut) {
            m_hit = hit;
            m_earlyOut = hit.fraction;
            m_count = 1;
        }
    }
    bool HasHit() const { return m_count > 0; }
    const QueryHit& Hit() const { return m_hit; }

private:
    QueryHit m_hit;
};

// Keeps the first N hits in arrival order; later hits are counted in `Dropped`.
template <int N>
class AllHitsCollector final : public HitCollector {
public:
    void AddHit(const QueryHit& hit) override
    {
        if (m_count < N)
            m_hits[m_count++] = hit;
        else
            ++m_dropped;
    }
    void Reset() override
    {
        HitCollector::Reset();
        m_dropped = 0;
    }
    const QueryHit& Hit(int i) const { return m_hits[i]; }
    int Dropped() const { return m_dropped; }

private:
    QueryHit m_hits[N];
    int m_dropped = 0;
};

// Stops at the first hit.
class AnyHitCollector final : public HitCollector {
public:
    void AddHit(const QueryHit& hit) override
    {
        m_hit = hit;
        m_count = 1;
        m_stopped = true;
        m_earlyOut = hit.fraction;
    }
    const QueryHit& Hit() const { return m_hit; }

private:
    QueryHit m_hit;
};

class BodyCollector {
public:
    virtual ~BodyCollector() = default;
    virtual void AddBody(BodyId body) = 0;
};

struct BodyPair {
    BodyId a = kInvalidBodyId;
    BodyId b = kInvalidBodyId;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
};

// Filters pairs in batches: `FilterPairs` keeps the accepted pairs at the front, in order, and
// answers how many there are.
class PairFilter {
public:
    virtual ~PairFilter() = default;
    virtual bool Accept(const BodyPair& pair) const = 0;
    int FilterPairs(BodyPair* pairs, int count) const;
};

struct RayQuery {
    Vec4 from;
    Vec4 to;
    const QueryFilter* filter = nullptr;
    const ShapeTagCodec* codec = nullptr;
};

// A convex shape moved from `start` by `displacement` without turning.
struct ShapeCastQuery {
    const Shape* shape = nullptr;
    QsTransform start;
    Vec4 displacement;
    const QueryFilter* filter = nullptr;
    const ShapeTagCodec* codec = nullptr;
};

struct AabbQuery {
    Vec4 min;
    Vec4 max;
    const QueryFilter* filter = nullptr;
    const ShapeTagCodec* codec = nullptr;
};

// Leaves within maxDistance of the (convex) shape; hits carry the distance as their fraction
// (negative when penetrating), the point on the leaf and the normal from the leaf.
struct ClosestPointsQuery {
    const Shape* shape = nullptr;
    QsTransform transform;
    float maxDistance = 0.0f;
    const QueryFilter* filter = nullptr;
    const ShapeTagCodec* codec = nullptr;
};

// Counts of the native per-leaf tests this thread issued (for benchmarks).
struct QueryCounters {
    uint64_t rays = 0;
    uint64_t sweeps = 0;
    uint64_t closest = 0;
    // Whole queries: Reader::CastRay and Reader::CastShape calls.
    uint64_t rayCalls = 0;
    uint64_t castCalls = 0;
};
QueryCounters& ThreadQueryCounters();

// Closest points between a segment and a convex polygon (n >= 3 coplanar points): false for
// bad input; otherwise the points on each and their distance.
bool SegmentPolygonClosest(Vec4 a, Vec4 b, const Vec4* polygon, int count, Vec4* onSegment, Vec4* onPolygon,
                           float* distance);

// Closest points of two convex shapes placed by their transforms (negative distance when they
// overlap); false when either shape is not convex or a transform is not finite.
bool ConvexConvexClosest(const Shape& a, const QsTransform& ta, const Shape& b, const QsTransform& tb, Vec4* onA,
                         Vec4* onB, float* distance);
// The same for the convex hulls of two point sets (1 to 256 points each, no radius), read in
// place: nothing is allocated. The normal (optional) points from B towards A.
bool ConvexConvexClosest(const Vec4* a, int countA, const Vec4* b, int countB, Vec4* onA, Vec4* onB, float* distance,
                         Vec4* normal = nullptr);

}  // namespace kit
