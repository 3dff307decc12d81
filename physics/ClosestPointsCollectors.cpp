#include "physics/ClosestPointsCollectors.h"

#include <cmath>

namespace {

bool ClosestLeafPoint(const kit::Shape& queryShape, const kit::QsTransform& queryTransform, const kit::Shape& leaf,
                      const kit::QsTransform& leafTransform, kit::QueryHit* out)
{
    kit::Vec4 onQuery;
    kit::Vec4 onLeaf;
    float distance = 0.0f;
    if (!kit::ConvexConvexClosest(queryShape, queryTransform, leaf, leafTransform, &onQuery, &onLeaf, &distance) ||
        !std::isfinite(distance) || std::fabs(distance) < 1e-12f)
        return false;
    // From the leaf towards the query shape when apart, out of the leaf when they overlap.
    const kit::Vec4 normal = ((onQuery - onLeaf) * (1.0f / distance)).Normalized3();
    if (!normal.IsFinite3())
        return false;
    out->position = onLeaf;
    out->normal = normal;
    out->fraction = distance;
    out->shapeUserData = leaf.UserData();
    return true;
}

}  // namespace

bool ClosestPointOfBody(const kit::Reader& reader, const kit::Shape& queryShape, const kit::QsTransform& queryTransform,
                        kit::BodyId body, kit::ShapeKey key, kit::QueryHit* out)
{
    kit::BodyTransform placed;
    const kit::Shape* shape = reader.ShapeOf(body);
    if (!reader.IsValid(body) || shape == nullptr || !reader.Transform(body, &placed))
        return false;
    const kit::QsTransform at = kit::QsTransform::Make(
        kit::Vec4(static_cast<float>(placed.position[0]), static_cast<float>(placed.position[1]),
                  static_cast<float>(placed.position[2]), 0.0f),
        placed.rotation);
    out->body = body;
    out->key = key;
    out->word = reader.FilterWord(body);
    if (shape->Type() != kit::ShapeType::Compound)
        return ClosestLeafPoint(queryShape, queryTransform, *shape, at, out);
    // One level of compound children: the one under the key, or the nearest of all.
    const int first = key != kit::kInvalidShapeKey ? static_cast<int>((static_cast<uint32_t>(key) >> 24) & 0xFF) : 0;
    const int last = key != kit::kInvalidShapeKey ? first + 1 : shape->ChildCount();
    bool found = false;
    for (int child = first; child < last && child < shape->ChildCount(); ++child) {
        const kit::Shape* leaf = shape->Child(child);
        if (leaf == nullptr || leaf->Type() == kit::ShapeType::Compound)
            continue;
        kit::QueryHit candidate = *out;
        const kit::QsTransform childAt = kit::QsTransform::Mul(at, shape->ChildTransform(child));
        if (ClosestLeafPoint(queryShape, queryTransform, *leaf, childAt, &candidate) &&
            (!found || candidate.fraction < out->fraction)) {
            *out = candidate;
            found = true;
        }
    }
    return found;
}

BodyClosestPointsCollector::BodyClosestPointsCollector(const kit::Reader& reader, const kit::Shape& shape,
                                                       const kit::QsTransform& transform, int32_t maxResults,
                                                       Allocator* allocator)
    : m_reader(reader), m_shape(shape), m_transform(transform), m_results(allocator),
      m_max(maxResults > 0 ? maxResults : 0)
{
    if (!m_results.Reserve(m_max))
        m_max = 0;
}

bool BodyClosestPointsCollector::Visit(kit::BodyId body)
{
    for (int32_t i = 0; i < m_visitedCount; ++i)
        if (m_visitedInline[i] == body)
            return false;
    for (kit::BodyId seen : m_visitedMore)
        if (seen == body)
            return false;
    if (m_visitedCount < 64)
        m_visitedInline[m_visitedCount++] = body;
    else
        m_visitedMore.push_back(body);
    return true;
}

void BodyClosestPointsCollector::AddHit(const kit::QueryHit& hit)
{
    ++m_calls;
    if (m_results.Size() >= m_max) {
        m_stopped = true;
        return;
    }
    if (!Visit(hit.body) || !m_reader.IsValid(hit.body))
        return;
    kit::QueryHit result;
    if (!ClosestPointOfBody(m_reader, m_shape, m_transform, hit.body, hit.key, &result))
        return;
    m_results.Append(result);
    m_count = m_results.Size();
    if (m_results.Size() >= m_max)
        m_stopped = true;
}

BroadPhaseClosestPointsCollector::BroadPhaseClosestPointsCollector(const kit::Reader& reader, const kit::Shape& shape,
                                                                   const kit::QsTransform& transform,
                                                                   int32_t maxResults, Allocator* allocator)
    : m_reader(reader), m_shape(shape), m_transform(transform), m_results(allocator),
      m_max(maxResults > 0 ? maxResults : 0)
{
    if (!m_results.Reserve(m_max))
        m_max = 0;
}

void BroadPhaseClosestPointsCollector::AddBody(kit::BodyId body)
{
    ++m_calls;
    if (m_results.Size() >= m_max) {
        m_earlyOut = true;
        return;
    }
    kit::QueryHit result;
    if (ClosestPointOfBody(m_reader, m_shape, m_transform, body, kit::kInvalidShapeKey, &result))
        m_results.Append(result);
    if (m_results.Size() >= m_max)
        m_earlyOut = true;
}
