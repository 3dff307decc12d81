#include "physics/MoverShapeGeometry.h"

#include "host/kit/kit_query.h"
#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr kit::Vec4 kGeometryUp(0.0f, 1.0f, 0.0f, 0.0f);

kit::Vec4 GeometryDirection(kit::Vec4 v) { return kit::Vec4(v.x, v.y, v.z, 0.0f); }

// Closest points of two segments, clamped to both (also for parallel ones).
void GeometryClosestSegmentPoints(kit::Vec4 p1, kit::Vec4 q1, kit::Vec4 p2, kit::Vec4 q2, kit::Vec4* c1, kit::Vec4* c2)
{
    const kit::Vec4 d1 = GeometryDirection(q1 - p1);
    const kit::Vec4 d2 = GeometryDirection(q2 - p2);
    const kit::Vec4 r = GeometryDirection(p1 - p2);
    const float a = d1.Dot3(d1);
    const float e = d2.Dot3(d2);
    const float f = d2.Dot3(r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kDegenerateLengthSq && e <= kDegenerateLengthSq) {
        s = t = 0.0f;
    } else if (a <= kDegenerateLengthSq) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.Dot3(r);
        if (e <= kDegenerateLengthSq) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.Dot3(d2);
            const float denominator = a * e - b * b;
            s = denominator > kDegenerateLengthSq ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    *c1 = p1 + d1 * s;
    *c2 = p2 + d2 * t;
}

kit::Vec4 GeometryBodyPoint(const kit::BodyTransform& t, kit::Vec4 local)
{
    const kit::Vec4 r = t.rotation.Rotate(GeometryDirection(local));
    return kit::Vec4(r.x + static_cast<float>(t.position[0]), r.y + static_cast<float>(t.position[1]),
                     r.z + static_cast<float>(t.position[2]), 1.0f);
}

}  // namespace

void CapsuleCore::FinishFromSurfacePoint(kit::Vec4 surface, kit::Vec4 towardsCore, MoverClosestPoints* out) const
{
    out->point = kit::Vec4(surface.x, surface.y, surface.z, 1.0f);
    out->normal = towardsCore;
    out->separation = ClampToSegment(out->point).Length3() - m_radius;
}

kit::Vec4 CapsuleCore::ClampToSegment(kit::Vec4 point) const
{
    const float top = m_centre.y + m_halfHeight;
    const float bottom = m_centre.y - m_halfHeight;
    if (point.y >= bottom && point.y <= top)
        return kit::Vec4(m_centre.x - point.x, 0.0f, m_centre.z - point.z, 0.0f);
    const float end = point.y > top ? top : bottom;
    return kit::Vec4(m_centre.x - point.x, end - point.y, m_centre.z - point.z, 0.0f);
}

bool CapsuleCore::ClosestToFeature(const MoverContact& contact, MoverClosestPoints* out) const
{
    const HitFeature& f = contact.feature;
    const int32_t count = std::clamp(f.vertexCount, 0, 4);
    kit::Vec4 polygon[4];
    for (int32_t i = 0; i < count; ++i)
        polygon[i] = GeometryDirection(f.vertices[i] - m_centre);
    kit::Vec4 onSegment;
    kit::Vec4 onPolygon;
    float distance = 0.0f;
    if (!kit::SegmentPolygonClosest(kit::Vec4(0, -m_halfHeight, 0), kit::Vec4(0, m_halfHeight, 0), polygon, count,
                                    &onSegment, &onPolygon, &distance))
        return false;
    kit::Vec4 normal = GeometryDirection(onSegment - onPolygon);
    if (distance > kSmallestDimension) {
        normal = normal * (1.0f / distance);
    } else {
        // The core touches or crosses the polygon: its face normal, turned to the core's side.
        normal = GeometryDirection(f.normal);
        if (normal.Dot3(kit::Vec4() - onPolygon) < 0.0f)
            normal = -normal;
    }
    FinishFromSurfacePoint(onPolygon + m_centre, normal, out);
    return true;
}

bool CapsuleCore::ClosestToSphereBody(const kit::Reader& reader, int64_t body, MoverClosestPoints* out) const
{
    const kit::Shape* shape = reader.ShapeOf(body);
    kit::BodyTransform transform;
    if (shape == nullptr || shape->Type() != kit::ShapeType::Sphere || !reader.Transform(body, &transform))
        return false;
    kit::QsTransform place;
    place.translation = kit::Vec4(static_cast<float>(transform.position[0]), static_cast<float>(transform.position[1]),
                                  static_cast<float>(transform.position[2]), 1.0f);
    place.rotation = transform.rotation;
    const kit::ShapeBounds bounds = shape->Bounds(place);
    const kit::Vec4 centre = (bounds.min + bounds.max) * 0.5f;
    const float sphereRadius = 0.5f * (bounds.max.x - bounds.min.x);
    const kit::Vec4 nearest = centre + ClampToSegment(centre);
    kit::Vec4 towards = GeometryDirection(nearest - centre);
    const float length = towards.Length3();
    towards = length > kSmallestDimension ? towards * (1.0f / length) : kGeometryUp;
    FinishFromSurfacePoint(centre + towards * sphereRadius, towards, out);
    return true;
}

bool CapsuleCore::ClosestToCapsuleBody(const kit::Reader& reader, int64_t body, MoverClosestPoints* out) const
{
    const kit::Shape* shape = reader.ShapeOf(body);
    kit::BodyTransform transform;
    kit::Vec4 a;
    kit::Vec4 b;
    float capsuleRadius = 0.0f;
    if (shape == nullptr || !reader.Transform(body, &transform) || !kit::CapsuleEnds(*shape, &a, &b, &capsuleRadius))
        return false;
    a = GeometryBodyPoint(transform, a);
    b = GeometryBodyPoint(transform, b);
    if ((b - a).LengthSquared3() < kDegenerateLengthSq)
        return false;
    kit::Vec4 onCore;
    kit::Vec4 onAxis;
    GeometryClosestSegmentPoints(m_centre - kit::Vec4(0, m_halfHeight, 0), m_centre + kit::Vec4(0, m_halfHeight, 0), a, b,
                                 &onCore, &onAxis);
    kit::Vec4 towards = GeometryDirection(onCore - onAxis);
    const float length = towards.Length3();
    towards = length > kSmallestDimension ? towards * (1.0f / length) : kGeometryUp;
    FinishFromSurfacePoint(onAxis + towards * capsuleRadius, towards, out);
    return true;
}

void MoverShapeGeometry::SetParams(const MoverShapeParams& shape)
{
    kind = shape.kind;
    radius = shape.radius;
    halfHeight = shape.halfHeight;
    convexRadius = shape.convexRadius;
    segmentCount = shape.segmentCount;
}

float MoverShapeGeometry::HalfExtent() const
{
    if (kind == MoverShapeParams::kCapsule)
        return halfHeight + radius;
    if (kind == MoverShapeParams::kCylinder)
        return halfHeight;
    return 0.0f;
}

bool MoverShapeGeometry::ClosestToFeature(const MoverContact& contact, MoverClosestPoints* out) const
{
    if (kind == MoverShapeParams::kCapsule)
        return Core().ClosestToFeature(contact, out);
    if (kind != MoverShapeParams::kCylinder || hull.points == nullptr || hull.count <= 0)
        return false;
    const HitFeature& f = contact.feature;
    const int32_t count = std::clamp(f.vertexCount, 0, 4);
    kit::Vec4 polygon[4];
    for (int32_t i = 0; i < count; ++i)
        polygon[i] = GeometryDirection(f.vertices[i] - centre);
    kit::Vec4 onHull;
    kit::Vec4 onPolygon;
    kit::Vec4 normal;
    float distance = 0.0f;
    if (!kit::ConvexConvexClosest(hull.points, hull.count, polygon, count, &onHull, &onPolygon, &distance, &normal))
        return false;
    out->point = onPolygon + kit::Vec4(centre.x, centre.y, centre.z, 1.0f);
    out->point.w = 1.0f;
    out->normal = GeometryDirection(normal);
    out->separation = distance;
    return true;
}

void MoverShapeGeometry::ContactPlane(const MoverContact& contact, MoverPlane* out) const
{
    MoverClosestPoints closest;
    const float separation = ClosestToFeature(contact, &closest) ? closest.separation : 0.0f;
    *out = MoverPlane{};
    out->point = contact.point;
    out->normal = GeometryDirection(contact.normal);
    out->normal.w = separation - convexRadius;
    out->body = contact.body;
}

bool MoverShapeGeometry::PlanesAtContact(const MoverContact& contact, kit::Vec4 direction, MoverPlane* first,
                                         MoverPlane* second) const
{
    MoverShapeGeometry placed = *this;
    placed.centre = contact.shapeCentre;
    MoverClosestPoints closest;
    const float separation = placed.ClosestToFeature(contact, &closest) ? closest.separation : 0.0f;
    MoverContact copy = contact;
    copy.normal = GeometryDirection(direction);
    copy.point = placed.centre - copy.normal * (separation + radius);
    placed.ContactPlane(copy, first);
    copy.point = placed.centre - copy.normal * radius;
    placed.ContactPlane(copy, second);
    return true;
}

void MoverShapeGeometry::SupportPlaneAlongVelocity(kit::Vec4 velocity, const MoverContact& support, MoverPlane* out) const
{
    const kit::Vec4 n = GeometryDirection(support.normal);
    const kit::Vec4 v = GeometryDirection(velocity);
    const kit::Vec4 e = v - n * v.Dot3(n);
    kit::Vec4 b = kGeometryUp;
    if (!(e.LengthSquared3() < kDegenerateLengthSq)) {
        const kit::Vec4 f = e.Normalized3();
        const kit::Vec4 side = f.Cross(kGeometryUp).Normalized3();
        b = side.Cross(f).Normalized3();
        if (b.y < 0.0f)
            b = -b;
        if (b.LengthSquared3() < kDegenerateLengthSq)
            b = kGeometryUp;
    }
    const float bottom = centre.y - halfHeight;
    MoverContact copy = support;
    if (kind == MoverShapeParams::kCylinder) {
        kit::Vec4 level;
        HorizontalDirection(b, &level);
        copy.point = kit::Vec4(centre.x - radius * level.x, bottom, centre.z - radius * level.z, 1.0f);
    } else {
        copy.point = kit::Vec4(centre.x - radius * b.x, bottom - radius * b.y, centre.z - radius * b.z, 1.0f);
    }
    copy.normal = b;
    ContactPlane(copy, out);
}

void MoverShapeGeometry::SupportPlaneBelow(const MoverContact& support, MoverPlane* out) const
{
    MoverContact copy = support;
    const float lowest = kind == MoverShapeParams::kCylinder ? centre.y - halfHeight : centre.y - halfHeight - radius;
    copy.point = kit::Vec4(centre.x, lowest, centre.z, 1.0f);
    copy.normal = kGeometryUp;
    ContactPlane(copy, out);
}

bool MoverShapeGeometry::StepDirection(const MoverContact& support, const MoverContact& contact, kit::Vec4* out) const
{
    MoverShapeGeometry placed = *this;
    placed.centre = support.shapeCentre;
    MoverClosestPoints closest;
    if (!placed.ClosestToFeature(contact, &closest))
        return false;
    const kit::Vec4 across = closest.normal.Cross(GeometryDirection(support.normal));
    if (across.LengthSquared3() < kDegenerateLengthSq)
        return false;
    kit::Vec4 d;
    if (!HorizontalDirection(across.Normalized3().Cross(kGeometryUp), &d))
        return false;
    *out = d.Dot3(contact.normal) < 0.0f ? -d : d;
    return true;
}
