#include "physics/HitFeature.h"

#include "host/kit/kit_world.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldPair.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kHitFeatureTolerance = 1.1920929e-7f;

kit::Vec4 FeatureAsPoint(kit::Vec4 v)
{
    return kit::Vec4(v.x, v.y, v.z, 1.0f);
}

// Centre and normal of `count` world-space vertices; false for a degenerate face.
bool FeatureFinishFeature(HitFeature* out, int32_t count, HitFeatureKind kind)
{
    kit::Vec4 normal;
    if (!TriangleNormal(out->vertices[0], out->vertices[1], out->vertices[2], &normal))
        return false;
    kit::Vec4 sum(0, 0, 0, 0);
    for (int32_t i = 0; i < count; ++i)
        sum = kit::Vec4(sum.x + out->vertices[i].x, sum.y + out->vertices[i].y, sum.z + out->vertices[i].z, 0.0f);
    const float scale = count == 4 ? 0.25f : 1.0f / 3.0f;
    out->centre = kit::Vec4(sum.x * scale, sum.y * scale, sum.z * scale, 1.0f);
    out->normal = normal;
    out->vertexCount = count;
    out->kind = kind;
    return true;
}

// A quad in the frame whose third axis is `axis` (unit), corners (x, y, z) scaled per lane,
// about `origin` in shape space, then placed by the transform.
bool FeatureTangentQuad(const kit::QsTransform& transform, kit::Vec4 origin, kit::Vec4 axis, float halfWidth,
                 float halfLength, float depth, HitFeature* out, HitFeatureKind kind)
{
    const kit::Vec4 helper = std::fabs(axis.x) < 0.9f ? kit::Vec4(1, 0, 0, 0) : kit::Vec4(0, 1, 0, 0);
    kit::Vec4 u = helper.Cross(axis);
    if (u.LengthSquared3() < kHitFeatureTolerance)
        return false;
    u = u.Normalized3();
    const kit::Vec4 v = axis.Cross(u);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float a = corners[i][0] * halfWidth;
        const float b = corners[i][1] * halfLength;
        const kit::Vec4 local(origin.x + u.x * a + v.x * b + axis.x * depth, origin.y + u.y * a + v.y * b + axis.y * depth,
                              origin.z + u.z * a + v.z * b + axis.z * depth, 1.0f);
        out->vertices[i] = FeatureAsPoint(transform.TransformPoint(local));
    }
    return FeatureFinishFeature(out, 4, kind);
}

bool FeatureBoxFaceFeature(const kit::Shape& box, const kit::QsTransform& transform, int32_t face, HitFeature* out)
{
    kit::BoxFace faces[6];
    if (face < 0 || face > 5 || !kit::BoxFaces(box, faces))
        return false;
    for (int i = 0; i < 4; ++i)
        out->vertices[i] = FeatureAsPoint(transform.TransformPoint(FeatureAsPoint(faces[face].corners[i])));
    return FeatureFinishFeature(out, 4, HitFeatureKind::Box);
}

float FeaturePlaneDistance(const kit::Vec4& plane, const kit::Vec4& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The face the hit lies on: the nearest plane, and among planes within 1e-4 of it the one
// facing the hit normal most.
bool FeatureHitBoxFeature(const kit::Shape& box, const kit::QsTransform& transform, kit::Vec4 point, kit::Vec4 normal,
                   HitFeature* out)
{
    kit::BoxFace faces[6];
    if (!kit::BoxFaces(box, faces))
        return false;
    const kit::QsTransform inverse = transform.Inverse();
    const kit::Vec4 p = inverse.TransformPoint(FeatureAsPoint(point));
    const kit::Vec4 n = transform.rotation.InverseRotate(normal);
    int best = -1;
    float bestDistance = FLT_MAX;
    float bestFacing = -FLT_MAX;
    for (int f = 0; f < 6; ++f) {
        const float d = std::fabs(FeaturePlaneDistance(faces[f].plane, p));
        const float facing = faces[f].plane.Dot3(n);
        if (std::fabs(d - bestDistance) <= 1e-4f) {
            if (facing > bestFacing) {
                best = f;
                bestDistance = d;
                bestFacing = facing;
            }
        } else if (d < bestDistance) {
            best = f;
            bestDistance = d;
            bestFacing = facing;
        }
    }
    return best >= 0 && FeatureBoxFaceFeature(box, transform, best, out);
}

bool FeatureRoundFeature(const kit::QsTransform& transform, kit::Vec4 point, float halfSide, bool scaleByDistance,
                  HitFeature* out, HitFeatureKind kind)
{
    const kit::Vec4 p = transform.Inverse().TransformPoint(FeatureAsPoint(point));
    const float length = p.Length3();
    if (length < kHitFeatureTolerance)
        return false;
    const kit::Vec4 axis(p.x / length, p.y / length, p.z / length, 0.0f);
    const float r = scaleByDistance ? length : halfSide;
    return FeatureTangentQuad(transform, kit::Vec4(0, 0, 0, 1), axis, r, r, r, out, kind);
}

// The feature of a convex primitive by its own type; false for the types without one.
bool FeaturePrimitiveFeature(const kit::Shape& shape, const kit::QsTransform& transform, kit::Vec4 point, kit::Vec4 normal,
                      HitFeature* out, bool asChild)
{
    switch (shape.Type()) {
    case kit::ShapeType::Box:
        if (!FeatureHitBoxFeature(shape, transform, point, normal, out))
            return false;
        break;
    case kit::ShapeType::Sphere:
        if (!FeatureRoundFeature(transform, point, 0.0f, true, out, HitFeatureKind::Sphere))
            return false;
        break;
    case kit::ShapeType::Convex:
        if (!FeatureRoundFeature(transform, point, 0.5f, false, out, asChild ? HitFeatureKind::CompoundConvex : HitFeatureKind::Convex))
            return false;
        return true;
    default:
        return false;
    }
    if (asChild)
        out->kind = HitFeatureKind::CompoundPrimitive;
    return true;
}

}  // namespace

bool FindBoxFacesOfShape(const kit::Shape& box, const kit::QsTransform& transform, kit::Vec4 point, BoxFaceList faces)
{
    for (int i = 0; i < 6; ++i)
        faces[i] = -1;
    kit::BoxFace boxFaces[6];
    if (!kit::BoxFaces(box, boxFaces))
        return false;
    const kit::Vec4 p = transform.Inverse().TransformPoint(FeatureAsPoint(point));
    int found = 0;
    int nearest = 0;
    float nearestDistance = 3.4028235e38f;
    for (int f = 0; f < 6; ++f) {
        const float d = FeaturePlaneDistance(boxFaces[f].plane, p);
        if (d > -0.03f && d < 0.003f)
            faces[found++] = f;
        if (std::fabs(d) < nearestDistance) {
            nearestDistance = std::fabs(d);
            nearest = f;
        }
    }
    if (found == 0)
        faces[0] = nearest;
    return true;
}

HitFeatureContext::HitFeatureContext(PhysicsWorldPair* worlds, int32_t world)
    : m_kitWorld(worlds != nullptr && (world == 0 || world == 1) ? worlds->GetWorld(world) : nullptr)
{
}

const kit::Shape* HitFeatureContext::LiveShape(int64_t body, kit::QsTransform* transform) const
{
    if (m_kitWorld == nullptr)
        return nullptr;
    const kit::Reader& reader = m_kitWorld->GetReader();
    kit::BodyTransform placed;
    if (!reader.IsAdded(body) || !reader.Transform(body, &placed))
        return nullptr;
    *transform = kit::QsTransform::Make(
        kit::Vec4(static_cast<float>(placed.position[0]), static_cast<float>(placed.position[1]),
                  static_cast<float>(placed.position[2]), 0.0f),
        placed.rotation);
    return reader.ShapeOf(body);
}

bool HitFeatureContext::FindBoxFaces(int64_t body, kit::Vec4 point, BoxFaceList faces)
{
    for (int i = 0; i < 6; ++i)
        faces[i] = -1;
    kit::QsTransform transform;
    const kit::Shape* shape = LiveShape(body, &transform);
    return shape != nullptr && FindBoxFacesOfShape(*shape, transform, point, faces);
}

bool HitFeatureContext::GetBoxFace(int64_t body, int32_t face, HitFeature* out)
{
    kit::QsTransform transform;
    const kit::Shape* shape = LiveShape(body, &transform);
    if (shape == nullptr || shape->Type() != kit::ShapeType::Box)
        return false;
    out->childShape = nullptr;
    return FeatureBoxFaceFeature(*shape, transform, face, out);
}

bool HitFeatureContext::GetHitFeature(int64_t body, kit::ShapeKey key, kit::Vec4 point, kit::Vec4 normal, HitFeature* out)
{
    out->vertexCount = 0;
    out->childShape = nullptr;
    kit::QsTransform transform;
    const kit::Shape* shape = LiveShape(body, &transform);
    if (shape == nullptr)
        return false;
    if (shape->Type() != kit::ShapeType::Compound)
        return FeaturePrimitiveFeature(*shape, transform, point, normal, out, false);
    // A compound one level deep: the child under the key, placed by its own transform.
    if (key == kit::kInvalidShapeKey)
        return false;
    const int child = static_cast<int>((static_cast<uint32_t>(key) >> 24) & 0xFF);
    if (child >= shape->ChildCount())
        return false;
    const kit::Shape* leaf = shape->Child(child);
    if (leaf == nullptr || leaf->Type() == kit::ShapeType::Compound)
        return false;
    m_body = body;
    m_key = key;
    const kit::QsTransform placed = kit::QsTransform::Mul(transform, shape->ChildTransform(child));
    if (!FeaturePrimitiveFeature(*leaf, placed, point, normal, out, true))
        return false;
    out->childShape = leaf;
    return true;
}

bool HitFeatureContext::GetHitSurfaceData(int64_t body, const HitFeature& feature, uint64_t* out) const
{
    if (m_kitWorld == nullptr || !m_kitWorld->GetReader().IsAdded(body))
        return false;
    switch (feature.kind) {
    case HitFeatureKind::Box:
    case HitFeatureKind::Sphere:
    case HitFeatureKind::Capsule:
    case HitFeatureKind::Mesh:
    case HitFeatureKind::Convex:
        *out = static_cast<uint64_t>(m_kitWorld->GetReader().FilterWord(body)) << 32;
        return true;
    case HitFeatureKind::CompoundPolygon:
    case HitFeatureKind::CompoundPrimitive:
    case HitFeatureKind::CompoundConvex:
        if (feature.childShape == nullptr)
            return false;
        *out = feature.childShape->UserData();
        return true;
    default:
        return false;
    }
}
