#include "physics/SupportQuery.h"

#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/QueryLayerFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSupportSinOneDegree = 0.017452406f;
constexpr float kSupportOneDegreeCosine = 0.9998477f;
constexpr float kSupportSpacing = 0.03f;
constexpr float kSupportFine = 0.003f;
constexpr float kSupportNear = 0.01f;
constexpr float kSupportSimilar = 0.998f;
constexpr float kSupportOpposite = -0.49f;

kit::Vec4 SupportDirection(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 0.0f); }
kit::Vec4 SupportPoint(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 1.0f); }
float SupportCrossXZ(kit::Vec4 a, kit::Vec4 b) { return a.x * b.z - a.z * b.x; }

float SupportPointSegmentDistance(kit::Vec4 p, kit::Vec4 a, kit::Vec4 b)
{
    const kit::Vec4 ab = SupportDirection(b - a);
    const float lengthSq = ab.LengthSquared3();
    float t = lengthSq > kDegenerateLengthSq ? SupportDirection(p - a).Dot3(ab) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return SupportDirection(p - (a + ab * t)).Length3();
}

// The edge of the contact's polygon that passes within 0.01 of its point; -1 when none.
int32_t SupportEdgeAtPoint(const MoverContact& contact)
{
    kit::Vec4 a;
    kit::Vec4 b;
    for (int32_t i = 0; contact.GetEdge(i, &a, &b); ++i) {
        if (SupportPointSegmentDistance(contact.point, a, b) <= kSupportNear)
            return i;
    }
    return -1;
}

// The level (x-z) unit direction of v; false when it is shorter than about 3e-6.
bool SupportFlatDirection(kit::Vec4 v, kit::Vec4* out, float* length = nullptr)
{
    const kit::Vec4 flat(v.x, 0.0f, v.z, 0.0f);
    const float l = flat.Length3();
    if (length != nullptr)
        *length = l;
    if (!(l >= kSmallestDimension))
        return false;
    *out = flat * (1.0f / l);
    return true;
}

// Stops at the first hit on another body than the character's own.
class SupportAnyHit final : public kit::HitCollector {
public:
    explicit SupportAnyHit(int64_t skip) : m_skip(skip) {}
    void AddHit(const kit::QueryHit& hit) override
    {
        if (hit.body == m_skip)
            return;
        m_count = 1;
        m_stopped = true;
    }

private:
    int64_t m_skip;
};

}  // namespace

SupportQuery::SupportQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder) : MoverQuery(worlds, builder) {}

bool SupportQuery::IsFaceContact(const MoverContact& contact) const
{
    const float dot = contact.feature.normal.Dot3(contact.normal);
    return dot >= kSupportOneDegreeCosine || std::fabs(dot - kSupportOneDegreeCosine) <= 0.00001f;
}

bool SupportQuery::BuildRequest(const MoverStepInput& input, MoverCastRequest* request)
{
    kit::Shape* shape = GetQueryShape(input);
    if (shape == nullptr)
        return false;
    float reach = ProbeHeadroom();
    const kit::Vec4 c = input.centre;
    if (m_params.GroundRay()) {
        const float bottom = c.y - m_params.shape.halfHeight - m_params.shape.radius;
        kit::Vec4 hit;
        if (!CastGroundRay(c, kit::Vec4(c.x, bottom - reach, c.z), input.filterWord, input.ownBody, &hit)) {
            reach = 0.0f;
        } else {
            const float d = hit.y - bottom;
            if (d < 0.0f)
                reach += d;
        }
    }
    request->start = kit::Vec4(c.x, c.y + reach, c.z, 1.0f);
    request->end = kit::Vec4(c.x, c.y - m_params.stepHeight, c.z, 1.0f);
    request->excludeEdgeOn = 1;
    request->shape = shape;
    request->filterWord = input.filterWord;
    return true;
}

bool SupportQuery::TrySupportFromContacts(const MoverQuery& contacts, MoverStepOutput* output)
{
    (void)contacts;
    (void)output;
    return false;
}

void SupportQuery::ExcludeNonUpward()
{
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact& c = m_contacts[i];
        m_contacts[i].excluded = (c.feature.normal.y < kSupportSinOneDegree || c.normal.y < -kSupportSinOneDegree) ? 1 : 0;
    }
}

bool SupportQuery::HasGroundBelow(const MoverStepInput& input)
{
    const float limit = m_params.slopeLimit;
    if (!(limit >= 1.0f && limit <= 89.0f))
        return true;
    const float radius = m_params.shape.radius;
    const float reach = std::max(radius + m_params.stepHeight, (radius + kSupportSpacing) / std::cos(limit * 0.017453292f));
    alignas(16) unsigned char storage[kit::kShapeBlockSize];
    kit::ShapeBlock block;
    block.memory = storage;
    block.size = sizeof(storage);
    kit::Shape* probe = kit::MakeSphere(kSupportFine, kit::Vec4(), block);
    if (probe == nullptr)
        return false;
    const kit::Vec4 start(input.centre.x, input.centre.y - m_params.shape.halfHeight, input.centre.z, 0.0f);
    SupportAnyHit hits(input.ownBody);
    {
        PhysicsWorldReadAccess access(0);
        if (const kit::Reader* reader = access.GetReader()) {
            const QueryLayerFilter filter(input.filterWord);
            kit::ShapeCastQuery cast;
            cast.shape = probe;
            cast.start = kit::QsTransform::Make(start, kit::Quat());
            cast.displacement = kit::Vec4(0.0f, -(reach + kSupportSpacing), 0.0f, 0.0f);
            cast.filter = &filter;
            reader->CastShape(cast, hits);
        }
    }
    probe->RemoveReference();
    return hits.Count() > 0;
}

bool SupportQuery::Choose(const MoverContact& contact, MoverStepOutput* output)
{
    m_support = contact;
    PlaceOnSupport(output);
    return true;
}

bool SupportQuery::FindSupport(bool grounded, const MoverStepInput& input, MoverStepOutput* output)
{
    m_input = input;
    if (!Cast(input, nullptr) || m_count == 0 || input.rising != 0)
        return false;
    ExcludeNonUpward();
    const bool ground = HasGroundBelow(input);
    for (int32_t j = 0; j < m_count; ++j) {
        const MoverContact& contact = m_contacts[j];
        if (contact.excluded != 0 || Penetrates(contact.shapeCentre, -kSupportSpacing))
            continue;
        bool found = false;
        if (ground)
            found = (IsFaceContact(contact) && IsWalkable(contact.feature.normal)) || TryEdgeSupport(j) ||
                    TryVertexSupport(j);
        if (!found)
            found = TryLedgeSupport(j);
        if (found)
            return Choose(contact, output);
    }
    return Fallback(grounded, input, output);
}

void SupportQuery::PlaceOnSupport(MoverStepOutput* output)
{
    m_geometry.centre = m_support.shapeCentre;
    const float supportFoot = m_support.shapeCentre.y - m_params.shape.halfHeight - m_params.shape.radius;
    for (int32_t i = 0; i < m_count && m_contacts[i].shapeCentre.y > m_support.shapeCentre.y; ++i) {
        if (m_contacts[i].point.y <= supportFoot + ProbeHeadroom()) {
            m_geometry.centre = m_contacts[i].shapeCentre;
            m_geometry.centre.y += kSupportFine;
            break;
        }
    }
    output->centre = SupportPoint(m_geometry.centre);
    output->foot = output->centre - kit::Vec4(0.0f, m_geometry.HalfExtent(), 0.0f, 0.0f);
}

bool SupportQuery::TryEdgeSupport(int32_t j)
{
    const MoverContact& p = m_contacts[j];
    int32_t vertexIndex;
    kit::Vec4 vertex;
    if (!IsWalkableEdge(p, m_params.slopeLimit) || FindVertexAtContact(p, &vertexIndex, &vertex) ||
        std::fabs(p.point.y - m_input.foot.y) > m_params.stepHeight || !IsWalkable(p.normal))
        return false;
    const int32_t edgeP = SupportEdgeAtPoint(p);
    if (edgeP < 0)
        return false;
    kit::Vec4 a;
    kit::Vec4 b;
    p.GetEdge(edgeP, &a, &b);
    const kit::Vec4 edge = SupportDirection(b - a);
    const kit::Vec4 afterP = p.feature.vertices[(edgeP + 2) % p.feature.vertexCount];
    for (int32_t k = 0; k < m_count; ++k) {
        const MoverContact& q = m_contacts[k];
        if (k == j || q.excluded != 0 || SameFeaturePlane(p, q) || !SameSupport(p, q, kSupportSimilar) ||
            !IsWalkableEdge(q, m_params.slopeLimit))
            continue;
        const int32_t edgeQ = SupportEdgeAtPoint(q);
        if (edgeQ < 0)
            continue;
        const kit::Vec4 afterQ = q.feature.vertices[(edgeQ + 2) % q.feature.vertexCount];
        const float sideP = SupportCrossXZ(edge, afterP - a);
        const float sideQ = SupportCrossXZ(edge, afterQ - a);
        if ((sideP > 0.0f && sideQ < 0.0f) || (sideP < 0.0f && sideQ > 0.0f))
            return true;
    }
    return false;
}

bool SupportQuery::TryVertexSupport(int32_t j)
{
    const MoverContact& p = m_contacts[j];
    int32_t vertexIndex;
    kit::Vec4 vertex;
    if (!IsWalkableEdge(p, m_params.slopeLimit) || !IsWalkable(p.normal) || !FindVertexAtContact(p, &vertexIndex, &vertex))
        return false;
    auto above = [](const MoverContact& points, const MoverContact& plane) {
        for (int32_t v = 0; v < points.feature.vertexCount && v < 4; ++v) {
            if ((points.feature.vertices[v] - plane.feature.vertices[0]).Dot3(plane.feature.normal) >= kSupportFine)
                return true;
        }
        return false;
    };
    for (int32_t k = 0; k < m_count; ++k) {
        if (k == j)
            continue;
        const MoverContact& other = m_contacts[k];
        bool shares = false;
        for (int32_t v = 0; v < other.feature.vertexCount && v < 4; ++v)
            shares = shares || SupportDirection(other.feature.vertices[v] - vertex).Length3() <= kSupportFine;
        if (!shares)
            continue;
        if (!IsWalkable(other.feature.normal) || above(other, p) || above(p, other))
            return false;
    }
    return true;
}

bool SupportQuery::TryLedgeSupport(int32_t j)
{
    const MoverContact& p = m_contacts[j];
    if (!IsWalkableEdge(p, m_params.slopeLimit))
        return false;
    const float h = std::max(m_params.stepHeight, m_geometry.HalfExtent());
    const float y = p.point.y;
    for (int32_t k = 0; k < m_count; ++k) {
        const MoverContact& q = m_contacts[k];
        if (k == j || q.excluded != 0 || SameFeaturePlane(p, q) || !IsWalkable(q.feature.normal) || !IsWalkable(q.normal))
            continue;
        const Segment s = MakeSegment(kit::Vec4(q.shapeCentre.x, y + h, q.shapeCentre.z, 1.0f),
                                      kit::Vec4(q.shapeCentre.x, y - h, q.shapeCentre.z, 1.0f));
        bool touches = false;
        kit::Vec4 a;
        kit::Vec4 b;
        for (int32_t e = 0; !touches && q.GetEdge(e, &a, &b); ++e) {
            const Segment edge = MakeSegment(a, b);
            SegmentClosestResult closest;
            float distance = 0.0f;
            if (SegmentClosestPoints(s, edge, &closest))
                distance = closest.distance;
            else if (!ParallelSegmentsDistance(s, edge, &distance))
                continue;
            touches = distance <= kSupportFine;
        }
        if (!touches && q.LineCrossesFeature(s)) {
            const float lower = (s.end - q.feature.vertices[0]).Dot3(q.feature.normal);
            const float upper = (s.start - q.feature.vertices[0]).Dot3(q.feature.normal);
            touches = lower < kSupportFine || upper < kSupportFine;
        }
        if (!touches)
            continue;
        m_geometry.centre = q.shapeCentre;
        MoverClosestPoints closest;
        if (m_geometry.ClosestToFeature(p, &closest) &&
            closest.point.y < q.shapeCentre.y - m_geometry.HalfExtent() + m_params.stepHeight)
            return true;
    }
    return false;
}

bool SupportQuery::RecordNearbyPlanes(kit::Vec4 position)
{
    m_geometry.centre = position;
    if (m_count == 0 || m_planes == nullptr)
        return false;
    bool added = false;
    const kit::Vec4 first = m_contacts[0].shapeCentre;
    for (int32_t i = 0; i < m_count; ++i) {
        if (SupportDirection(m_contacts[i].shapeCentre - first).Length3() > kSupportSpacing)
            continue;
        MoverPlane plane;
        m_geometry.ContactPlane(m_contacts[i], &plane);
        added = m_planes->Append(plane) || added;
    }
    return added;
}

const MoverContact* SupportQuery::FindDownFacingContact() const
{
    if (m_count == 0)
        return nullptr;
    const kit::Vec4 first = m_contacts[0].shapeCentre;
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact& c = m_contacts[i];
        if (SupportDirection(c.shapeCentre - first).Length3() <= kSupportSpacing && c.normal.y < -kSupportSinOneDegree)
            return &c;
    }
    return nullptr;
}

float CapsuleSupportQuery::ProbeHeadroom() const { return std::max(m_params.shape.radius, m_params.stepHeight); }

float CylinderSupportQuery::ProbeHeadroom() const { return m_params.stepHeight; }

bool CapsuleSupportQuery::Fallback(bool grounded, const MoverStepInput& input, MoverStepOutput* output)
{
    if (!grounded)
        return false;
    const float bottom = input.centre.y - m_params.shape.halfHeight - m_params.shape.radius;
    const float reach = std::max(m_params.shape.radius, m_params.stepHeight);
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact& c = m_contacts[i];
        if (c.shapeCentre.y < input.centre.y)
            continue;
        if (c.point.y <= bottom + reach) {
            // Lifted onto a low contact, but not counted as supported.
            m_geometry.centre = c.shapeCentre;
            output->centre = SupportPoint(c.shapeCentre);
            output->foot = output->centre - kit::Vec4(0.0f, m_geometry.HalfExtent(), 0.0f, 0.0f);
            break;
        }
    }
    return false;
}

bool CylinderSupportQuery::Fallback(bool grounded, const MoverStepInput& input, MoverStepOutput* output)
{
    (void)grounded;
    if (input.rising != 0 || m_count == 0)
        return false;
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact& c = m_contacts[i];
        if (c.excluded != 0 || Penetrates(c.shapeCentre, -kSupportSpacing))
            continue;
        if (std::fabs(c.point.y - input.foot.y) <= m_params.stepHeight && IsWalkable(c.feature.normal))
            return Choose(c, output);
    }
    return false;
}

bool CapsuleSupportQuery::TrySupportFromContacts(const MoverQuery& contacts, MoverStepOutput* output)
{
    return TryWallSupport(contacts, output) || TryCreviceSupport(output) || TryTripodSupport(output);
}

bool CapsuleSupportQuery::TryWallSupport(const MoverQuery& list, MoverStepOutput* output)
{
    for (int32_t w = 0; w < list.ContactCount(); ++w) {
        const MoverContact& wall = list.Contact(w);
        kit::Vec4 d;
        if (!SupportFlatDirection(wall.point - wall.shapeCentre, &d) || !(wall.feature.normal.y < kSupportSinOneDegree) ||
            !(wall.normal.y >= -kSupportSinOneDegree))
            continue;
        const kit::Vec4 e = wall.shapeCentre + d * kSupportSpacing;
        for (int32_t k = 0; k < m_count; ++k) {
            const MoverContact q = m_contacts[k];
            kit::Vec4 u;
            if (q.excluded != 0 || !SupportFlatDirection(q.point - e, &u))
                continue;
            if (d.Dot3(u) < kSupportOpposite && !SameSupport(wall, q, kSupportSimilar) &&
                !Penetrates(q.shapeCentre, -kSupportFine))
                return Choose(q, output);
        }
    }
    return false;
}

bool CapsuleSupportQuery::TryCreviceSupport(MoverStepOutput* output)
{
    const float r = m_params.shape.radius;
    const kit::Vec4 up(0.0f, 1.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact p = m_contacts[i];
        if (p.excluded != 0)
            continue;
        kit::Vec4 d;
        float c = 0.0f;
        if (!SupportFlatDirection(p.point - p.shapeCentre, &d, &c))
            continue;
        const kit::Vec4 beside = p.shapeCentre + d * kSupportSpacing;
        for (int32_t k = i + 1; k < m_count; ++k) {
            const MoverContact rr = m_contacts[k];
            kit::Vec4 u;
            float m = 0.0f;
            if (rr.excluded != 0 || !SupportFlatDirection(rr.point - beside, &u, &m) || !(d.Dot3(u) < kSupportOpposite) ||
                SameSupport(p, rr, kSupportSimilar))
                continue;
            const Segment between = MakeSegment(p.point, rr.point);
            if (!between.valid)
                continue;
            const kit::Vec4 side = between.direction.Cross(up);
            if (side.LengthSquared3() < kDegenerateLengthSq)
                continue;
            kit::Vec4 lift = side.Cross(between.direction);
            if (lift.LengthSquared3() < kDegenerateLengthSq)
                continue;
            lift = lift.Normalized3();
            if (lift.y < 0.0f)
                lift = -lift;
            const float n = 0.5f * SupportDirection(rr.point - p.point).Length3();
            if (r * r - n * n < 0.0f)
                continue;
            kit::Vec4 candidate = (p.point + rr.point) * 0.5f + lift * std::sqrt(r * r - n * n);
            candidate.y += m_params.shape.halfHeight;
            if (Penetrates(SupportPoint(candidate), -kSupportSpacing))
                continue;
            return Choose(c < m ? p : rr, output);
        }
    }
    return false;
}

bool CapsuleSupportQuery::TryTripodSupport(MoverStepOutput* output)
{
    const float r = m_params.shape.radius;
    const kit::Vec4 inside = m_geometry.centre;
    auto usable = [&](const MoverContact& c) {
        int32_t index;
        kit::Vec4 vertex;
        return c.excluded == 0 && IsWalkable(c.feature.normal) && !FindVertexAtContact(c, &index, &vertex);
    };
    auto nearLine = [](kit::Vec4 point, kit::Vec4 a, kit::Vec4 b) {
        float distance = 0.0f;
        return PointLineDistance(point, MakeSegment(a, b), &distance) && distance < kSupportNear;
    };
    for (int32_t i = 0; i < m_count; ++i) {
        for (int32_t j = i + 1; j < m_count; ++j) {
            for (int32_t k = j + 1; k < m_count; ++k) {
                const MoverContact p = m_contacts[i];
                const MoverContact q = m_contacts[j];
                const MoverContact s = m_contacts[k];
                if (!usable(p) || !usable(q) || !usable(s) || SameSupport(p, q, kSupportSimilar) ||
                    SameSupport(p, s, kSupportSimilar) || SameSupport(q, s, kSupportSimilar))
                    continue;
                const float c1 = SupportCrossXZ(q.point - p.point, inside - p.point);
                const float c2 = SupportCrossXZ(s.point - q.point, inside - q.point);
                const float c3 = SupportCrossXZ(p.point - s.point, inside - s.point);
                if (!((c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0)))
                    continue;
                if (nearLine(p.point, q.point, s.point) || nearLine(q.point, s.point, p.point) ||
                    nearLine(s.point, p.point, q.point))
                    continue;
                const float a = SupportDirection(q.point - s.point).Length3();
                const float b = SupportDirection(s.point - p.point).Length3();
                const float c = SupportDirection(p.point - q.point).Length3();
                const float perimeter = a + b + c;
                if (!(perimeter > 0.0f))
                    continue;
                kit::Vec4 normal = SupportDirection(q.point - p.point).Cross(SupportDirection(s.point - p.point));
                const float doubleArea = normal.Length3();
                if (!(doubleArea > 0.0f))
                    continue;
                normal = normal * (1.0f / doubleArea);
                if (normal.y < 0.0f)
                    normal = -normal;
                const float inradius = doubleArea / perimeter;
                if (r * r - inradius * inradius < 0.0f)
                    continue;
                kit::Vec4 candidate = (p.point * a + q.point * b + s.point * c) * (1.0f / perimeter) +
                                      normal * std::sqrt(r * r - inradius * inradius);
                candidate.y += m_params.shape.halfHeight;
                if (Penetrates(SupportPoint(candidate), -kSupportFine))
                    continue;
                return Choose(p, output);
            }
        }
    }
    return false;
}
