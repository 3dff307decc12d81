#include "physics/SweepQuery.h"

#include "host/kit/kit_world.h"
#include "physics/HitFeature.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSweepSinOneDegree = 0.017452406f;
constexpr float kSweepSkin = 0.02f;       // added to each pass's sweep
constexpr float kSweepClearance = 0.01f;  // kept between the shape and a blocking surface
constexpr float kSweepFine = 0.003f;
constexpr int32_t kSweepPasses = 10;

kit::Vec4 SweepDirection(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 0.0f); }

kit::Vec4 SweepUnit(kit::Vec4 v)
{
    const kit::Vec4 d = SweepDirection(v);
    return d.LengthSquared3() < kDegenerateLengthSq ? kit::Vec4() : d.Normalized3();
}

}  // namespace

SweepQuery::SweepQuery(PhysicsWorldPair* worlds, ShapeBuilder* builder) : MoverQuery(worlds, builder) {}

float SweepQuery::Fall() const { return std::min(0.0f, MoverFrameDelta() * m_slideVelocity.y); }

bool SweepQuery::BuildRequest(const MoverStepInput& input, MoverCastRequest* request)
{
    const kit::Vec4 v = SweepDirection(input.velocity);
    if (v.LengthSquared3() < kDegenerateLengthSq)
        return false;
    kit::Shape* shape = GetQueryShape(input);
    if (shape == nullptr)
        return false;
    const float dt = MoverFrameDelta();
    const float length = std::max(v.Length3() + 0.03f / dt, m_params.stepHeight / dt);
    request->start = kit::Vec4(input.centre.x, input.centre.y, input.centre.z, 1.0f);
    request->end = request->start + v.Normalized3() * (length * dt);
    request->excludeEdgeOn = 1;
    request->shape = shape;
    request->filterWord = input.filterWord;
    return true;
}

bool SweepQuery::DropContact(const MoverContact& contact, MoverTravelLimit* limit)
{
    if (limit == nullptr || limit->input == nullptr || !IsWalkable(contact.feature.normal))
        return false;
    const kit::Vec4 fn = SweepDirection(contact.feature.normal);
    const kit::Vec4 e = SweepUnit(limit->input->velocity);
    const float approach = e.Dot3(fn);
    if (approach < 0.0f) {
        const float r = m_params.shape.radius;
        const kit::Vec4 bottomCentre = limit->input->foot + kit::Vec4(0.0f, r, 0.0f, 0.0f);
        const kit::Vec4 plane = contact.feature.centre + fn * (0.01f * r);
        const float t = SweepDirection(bottomCentre - plane).Dot3(fn) / -approach;
        MoverClosestPoints closest;
        const float s = m_geometry.ClosestToFeature(contact, &closest) ? closest.separation : 0.0f;
        const float u = std::max(t, 0.99f * r + s);
        if (u >= 0.0f && u < limit->limit)
            limit->limit = u;
    }
    return true;
}

void SweepQuery::RecordPlanesAhead(const MoverContact& support, const MoverStepInput& castInput)
{
    const kit::Vec4 e = SweepUnit(castInput.velocity);
    if (e.LengthSquared3() == 0.0f || m_planes == nullptr)
        return;
    const float r = m_params.shape.radius;
    const kit::Vec4 h = castInput.foot + kit::Vec4(0.0f, r, 0.0f, 0.0f);
    for (int32_t i = 0; i < m_count; ++i) {
        const MoverContact& c = m_contacts[i];
        const float f = c.feature.normal.Dot3(e);
        if (!IsWalkableOrSupport(c, support) || !(f < 0.0f))
            continue;
        const float t = c.feature.normal.Dot3(SweepDirection(h - c.feature.centre)) / -f;
        if (!(t >= 0.0f))
            continue;
        MoverPlane plane;
        plane.point = h + e * (t + r);
        plane.point.w = 1.0f;
        plane.normal = -e;
        plane.normal.w = t;
        plane.body = c.body;
        m_planes->Append(plane);
    }
}

bool SweepQuery::Slide(bool grounded, bool followPlane, const MoverContact& support, const MoverStepInput& input,
                       MoverStepOutput* output)
{
    kit::Vec4 v = SweepDirection(input.velocity);
    if (v.Length3() < kSmallestDimension)
        return false;
    m_slideVelocity = kit::Vec4();
    const float dt = MoverFrameDelta();
    const float r = m_params.shape.radius;
    const float hh = m_params.shape.halfHeight;
    float reach = m_params.stepHeight;
    if (m_params.GroundRay()) {
        const kit::Vec4 c = input.centre;
        const float bottom = c.y - hh - r;
        kit::Vec4 hit;
        if (!CastGroundRay(c, kit::Vec4(c.x, bottom - m_params.stepHeight, c.z), input.filterWord, input.ownBody, &hit)) {
            reach = 0.0f;
        } else if (hit.y - bottom < 0.0f) {
            reach = m_params.stepHeight + (hit.y - bottom);
        }
    }
    if (grounded || followPlane) {
        m_geometry.centre = output->centre;
        MoverPlane plane;
        if (grounded)
            m_geometry.SupportPlaneAlongVelocity(v, support, &plane);
        else
            m_geometry.SupportPlaneBelow(support, &plane);
        const kit::Vec4 n = SweepDirection(plane.normal);
        v = v - n * v.Dot3(n);
    }
    kit::Vec4 slideDir = SweepUnit(v);
    kit::Vec4 wallDir;
    kit::Vec4 previousNormal;
    int32_t pass = 0;
    int32_t planeCounter = 0;
    bool lastWasWall = false;
    while (true) {
        m_geometry.centre = output->centre;
        MoverStepInput castInput = input;
        castInput.foot = output->foot;
        castInput.centre = output->centre;
        const float speed = v.Length3();
        castInput.velocity = SweepUnit(v) * (speed + kSweepSkin / dt);
        MoverTravelLimit travel{&castInput, castInput.velocity.Length3() * dt};
        if (!Cast(castInput, grounded ? &travel : nullptr))
            break;
        if (grounded || followPlane) {
            if (travel.limit / dt < speed)
                v = SweepUnit(v) * (travel.limit / dt);
            MarkPassable(support);
            RecordPlanesAhead(support, castInput);
        }
        if (m_count == kMaxContacts) {
            float farthest = 0.0f;
            for (int32_t i = 0; i < m_count; ++i)
                farthest = std::max(farthest, m_contacts[i].distance);
            if (farthest / dt < v.Length3())
                v = SweepUnit(v) * (farthest / dt);
        }
        const kit::Vec4 direction = SweepUnit(v);
        const MoverContact* blocking = nullptr;
        for (int32_t i = 0; i < m_count && blocking == nullptr; ++i) {
            const MoverContact& c = m_contacts[i];
            if (c.excluded != 0 || c.normal.Dot3(direction) > kSweepSinOneDegree)
                continue;
            if (grounded) {
                kit::Vec4 across;
                if (!m_geometry.StepDirection(support, c, &across) ||
                    !BlocksStep(support, c, 1000.0f, reach, std::min(0.0f, dt * m_slideVelocity.y), across))
                    continue;
            }
            blocking = &c;
        }
        if (blocking == nullptr)
            break;
        kit::Vec4 n = SweepDirection(blocking->normal);
        if (grounded || followPlane) {
            n.y = 0.0f;
            n = SweepUnit(n);
        }
        const float c = -n.Dot3(direction);
        float a = blocking->distance;
        if (c > 0.0f)
            a = std::max(0.0f, a - kSweepClearance / c);
        const float currentSpeed = v.Length3();
        if (a / dt > currentSpeed)
            break;
        const float advance = std::max(0.0f, a / dt) * dt;
        output->foot = output->foot + direction * advance;
        output->centre = output->centre + direction * advance;
        m_geometry.centre = output->centre;

        const float rest = currentSpeed - std::max(0.0f, a / dt);
        if (lastWasWall && IsWalkable(blocking->normal))
            slideDir = wallDir;
        v = slideDir * rest;
        v = v - n * v.Dot3(n);
        const float gap = n.Dot3(SweepDirection(output->centre - blocking->shapeCentre));
        if (planeCounter == 1) {
            if (v.Dot3(previousNormal) < 0.0f) {
                const kit::Vec4 crease = SweepUnit(n.Cross(previousNormal));
                v = crease * v.Dot3(crease);
            }
            if (gap < kSweepClearance)
                v = v + SweepUnit(n + previousNormal) * ((kSweepClearance - gap) / dt);
        } else if (gap < kSweepClearance) {
            v = v + n * ((kSweepClearance - gap) / dt);
        }
        if (MoverNormalAngle(blocking->normal) >= m_params.slopeLimit) {
            wallDir = SweepUnit(v);
            lastWasWall = true;
        } else {
            slideDir = SweepUnit(v);
            lastWasWall = false;
        }
        previousNormal = n;
        planeCounter = planeCounter == 2 ? 0 : planeCounter + 1;
        ++pass;
        if (pass >= kSweepPasses) {
            v = kit::Vec4();
            break;
        }
        m_slideVelocity = v;
    }
    output->foot = output->foot + v * dt;
    output->centre = output->centre + v * dt;
    output->foot.w = output->centre.w = 1.0f;
    m_slideVelocity = kit::Vec4();
    return true;
}

bool SweepQuery::ClosestForStep(const MoverContact& contact, MoverClosestPoints* out)
{
    if (contact.feature.kind == HitFeatureKind::Sphere || contact.feature.kind == HitFeatureKind::Capsule) {
        PhysicsWorldReadAccess access(0);
        const kit::Reader* reader = access.GetReader();
        if (reader == nullptr)
            return false;
        const CapsuleCore core = m_geometry.Core();
        return contact.feature.kind == HitFeatureKind::Sphere ? core.ClosestToSphereBody(*reader, contact.body, out)
                                                              : core.ClosestToCapsuleBody(*reader, contact.body, out);
    }
    return m_geometry.ClosestToFeature(contact, out);
}

void SweepQuery::RefineContacts(kit::Vec4 position, HitFeatureContext& features)
{
    m_geometry.centre = position;
    for (int32_t i = 0; i < m_count; ++i) {
        MoverContact& contact = m_contacts[i];
        MoverClosestPoints closest;
        if (!ClosestForStep(contact, &closest))
            continue;
        if (contact.feature.kind == HitFeatureKind::Sphere || contact.feature.kind == HitFeatureKind::Capsule) {
            PhysicsWorldReadAccess access(0);
            features.GetHitFeature(contact.body, contact.shapeKey, closest.point, closest.normal, &contact.feature);
        }
        contact.shapeCentre = kit::Vec4(position.x, position.y, position.z, 1.0f);
        contact.point = closest.point;
        contact.normal = closest.normal;
    }
}

bool SweepQuery::CheckStep(const MoverContact& support, const MoverContact& contact, float probe, float stepHeight,
                           kit::Vec4* direction)
{
    if (contact.excluded != 0 || !m_geometry.StepDirection(support, contact, direction))
        return false;
    return BlocksStep(support, contact, probe, stepHeight, Fall(), *direction);
}

bool CapsuleSweepQuery::CollectStepPlanes(kit::Vec4 position, const MoverContact& support)
{
    MarkPassable(support);
    bool added = false;
    for (int32_t i = 0; i < m_count; ++i) {
        m_geometry.centre = position;
        const MoverContact& contact = m_contacts[i];
        MoverClosestPoints closest;
        if (contact.excluded != 0 || !ClosestForStep(contact, &closest) || !(closest.separation < 0.0f))
            continue;
        added = AddStepPlanes(support, contact, closest) || added;
    }
    m_geometry.centre = position;
    return added;
}

bool CapsuleSweepQuery::AddStepPlanes(const MoverContact& support, const MoverContact& contact,
                                      const MoverClosestPoints& closest)
{
    if (m_planes == nullptr)
        return false;
    kit::Vec4 direction;
    MoverPlane first;
    MoverPlane second;
    if (CheckStep(support, contact, 1000.0f, m_params.stepHeight, &direction)) {
        m_geometry.PlanesAtContact(contact, direction, &first, &second);
        m_planes->Append(first);
        if (closest.separation < -kSweepFine) {
            m_planes->Append(second);
            return true;
        }
        return false;
    }
    if (closest.separation < -kSweepFine && CheckStep(support, contact, 0.3f, 0.3f, &direction)) {
        m_geometry.PlanesAtContact(contact, direction, &first, &second);
        m_planes->Append(first);
        m_planes->Append(second);
        return true;
    }
    return false;
}

bool CapsuleSweepQuery::BlocksStep(const MoverContact& support, const MoverContact& contact, float probe,
                                   float stepHeight, float fall, kit::Vec4 direction)
{
    const float r = m_params.shape.radius;
    const float hh = m_params.shape.halfHeight;
    const kit::Vec4 centre = support.shapeCentre;
    MoverShapeGeometry placed = m_geometry;
    placed.centre = centre;
    MoverClosestPoints closest;
    if (placed.ClosestToFeature(contact, &closest) && closest.point.y > centre.y - hh - r + m_params.stepHeight + fall)
        return true;
    const kit::Vec4 p(centre.x, centre.y - hh + stepHeight + fall, centre.z, 1.0f);
    const Segment s = MakeSegment(p, p - SweepDirection(direction) * probe);
    if (!s.valid)
        return false;
    kit::Vec4 a;
    kit::Vec4 b;
    for (int32_t e = 0; contact.GetEdge(e, &a, &b); ++e) {
        SegmentClosestResult result;
        if (SegmentClosestPoints(s, MakeSegment(a, b), &result) && result.distance < r - kSweepFine)
            return true;
    }
    if (!contact.LineCrossesFeature(s))
        return false;
    const kit::Vec4 fn = SweepDirection(contact.feature.normal);
    const float d0 = fn.Dot3(SweepDirection(s.start - contact.feature.vertices[0]));
    const float d1 = fn.Dot3(SweepDirection(s.end - contact.feature.vertices[0]));
    return d0 <= r - kSweepFine || d1 <= r - kSweepFine || (d0 < 0.0f) != (d1 < 0.0f);
}

bool CylinderSweepQuery::CollectStepPlanes(kit::Vec4 position, const MoverContact& support)
{
    MarkPassable(support);
    if (m_planes == nullptr)
        return false;
    bool added = false;
    for (int32_t i = 0; i < m_count; ++i) {
        m_geometry.centre = position;
        const MoverContact& contact = m_contacts[i];
        kit::Vec4 direction;
        MoverClosestPoints closest;
        if (contact.excluded != 0 || !m_geometry.ClosestToFeature(contact, &closest) ||
            !m_geometry.StepDirection(support, contact, &direction) ||
            !BlocksStep(support, contact, 1000.0f, m_params.stepHeight, Fall(), direction))
            continue;
        MoverPlane first;
        MoverPlane second;
        m_geometry.PlanesAtContact(contact, direction, &first, &second);
        m_planes->Append(first);
        if (closest.separation < -kSweepFine) {
            m_planes->Append(second);
            added = true;
        }
    }
    m_geometry.centre = position;
    return added;
}

bool CylinderSweepQuery::BlocksStep(const MoverContact& support, const MoverContact& contact, float probe,
                                    float stepHeight, float fall, kit::Vec4 direction)
{
    (void)probe;
    const float r = m_params.shape.radius;
    const float hh = m_params.shape.halfHeight;
    MoverShapeGeometry placed = m_geometry;
    placed.centre = support.shapeCentre - kit::Vec4(0.0f, placed.HalfExtent(), 0.0f, 0.0f);
    const kit::Vec4 foot = placed.centre;
    MoverClosestPoints closest;
    if (placed.ClosestToFeature(contact, &closest) &&
        closest.point.y > support.shapeCentre.y - hh + stepHeight + fall)
        return true;
    const float top = foot.y + stepHeight + fall;
    const kit::Vec4 p(foot.x, top, foot.z, 1.0f);
    const Segment s = MakeSegment(p, p - SweepDirection(direction) * r);
    if (!s.valid)
        return false;
    if (contact.LineCrossesFeature(s))
        return true;
    kit::Vec4 a;
    kit::Vec4 b;
    for (int32_t e = 0; contact.GetEdge(e, &a, &b); ++e) {
        if (a.y < top && b.y < top)
            continue;
        SegmentClosestResult result;
        if (SegmentClosestPoints(s, MakeSegment(a, b), &result) && result.s >= 0.0f &&
            result.s <= (s.end - s.start).Length3())
            return true;
    }
    return false;
}
