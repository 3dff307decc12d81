#pragma once
// Collectors that turn a bounding-box query into one closest-point test per body between a
// query shape (placed by its transform) and the body's shape. BodyClosestPointsCollector takes
// the kit's per-leaf hits and tests each body once (the leaf the first hit named); the
// broad-phase variant takes the kit's bodies and tests each one it is given. Both keep at most
// `maxResults` results, reserved up front, and stop the query once full. One thread each; the
// caller holds the world's read access.
#include "host/kit/kit_query.h"
#include "physics/AllHitsCollector.h"

#include <cstdint>
#include <vector>

// The closest points of the query shape and the body's shape (or, for a compound, the child
// under `key`, or every child when the key is invalid): the hit's position on the body, the
// normal away from it, the distance (negative when they overlap) in `fraction`, body and key
// set. False for a dead body, a shape without a convex test or a non-finite result.
bool ClosestPointOfBody(const kit::Reader& reader, const kit::Shape& queryShape, const kit::QsTransform& queryTransform,
                        kit::BodyId body, kit::ShapeKey key, kit::QueryHit* out);

class BodyClosestPointsCollector final : public kit::HitCollector {
public:
    BodyClosestPointsCollector(const kit::Reader& reader, const kit::Shape& shape, const kit::QsTransform& transform,
                               int32_t maxResults, Allocator* allocator = nullptr);
    void AddHit(const kit::QueryHit& hit) override;
    const QueryHitArray& Results() const { return m_results; }
    int32_t Calls() const { return m_calls; }

private:
    bool Visit(kit::BodyId body);

    const kit::Reader& m_reader;
    const kit::Shape& m_shape;
    kit::QsTransform m_transform;
    QueryHitArray m_results;
    kit::BodyId m_visitedInline[64];
    int32_t m_visitedCount = 0;
    std::vector<kit::BodyId> m_visitedMore;
    int32_t m_calls = 0;
    int32_t m_max = 0;
};

class BroadPhaseClosestPointsCollector final : public kit::BodyCollector {
public:
    BroadPhaseClosestPointsCollector(const kit::Reader& reader, const kit::Shape& shape,
                                     const kit::QsTransform& transform, int32_t maxResults,
                                     Allocator* allocator = nullptr);
    void AddBody(kit::BodyId body) override;
    const QueryHitArray& Results() const { return m_results; }
    bool EarlyOut() const { return m_earlyOut; }

private:
    const kit::Reader& m_reader;
    const kit::Shape& m_shape;
    kit::QsTransform m_transform;
    QueryHitArray m_results;
    int32_t m_calls = 0;
    int32_t m_max = 0;
    bool m_earlyOut = false;
};
