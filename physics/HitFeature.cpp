#include "physics/HitFeature.h"

#include "host/kit/kit_world.h"
#include "physics/HeightFieldGeometry.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldPair.h"

#include <cfloat>
#include <cmath>
#include <utility>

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

// The four corners (x, y, z) of a quad in `frame` (rows: its axes, the third one the face's
// outward direction) about `origin` in shape space, placed by the transform.
bool FeatureFrameQuad(const kit::QsTransform& transform, kit::Vec4 origin, const Matrix44& frame, float halfWidth,
                      float halfLength, float depth, HitFeature* out, HitFeatureKind kind)
{
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float a = corners[i][0] * halfWidth;
        const float b = corners[i][1] * halfLength;
        kit::Vec4 local = origin;
        for (int axis = 0; axis < 3; ++axis)
            local[axis] += frame.m[0][axis] * a + frame.m[1][axis] * b + frame.m[2][axis] * depth;
        local.w = 1.0f;
        out->vertices[i] = FeatureAsPoint(transform.TransformPoint(local));
    }
    return FeatureFinishFeature(out, 4, kind);
}

// A quad tangent to the direction `axis` (unit) from `origin`.
bool FeatureTangentQuad(const kit::QsTransform& transform, kit::Vec4 origin, kit::Vec4 axis, float halfWidth,
                        float halfLength, float depth, HitFeature* out, HitFeatureKind kind)
{
    Matrix44 frame;
    LookRotation(axis, kHitFeatureTolerance, &frame);
    return FeatureFrameQuad(transform, origin, frame, halfWidth, halfLength, depth, out, kind);
}

// A capsule: a rectangle along the axis on the side, a 2R square at the cap beyond an end.
bool FeatureCapsuleFeature(const kit::Shape& capsule, const kit::QsTransform& transform, kit::Vec4 point,
                           HitFeature* out)
{
    kit::Vec4 a;
    kit::Vec4 b;
    float radius = 0.0f;
    if (!kit::CapsuleEnds(capsule, &a, &b, &radius))
        return false;
    const kit::Vec4 p = transform.Inverse().TransformPoint(FeatureAsPoint(point));
    // The first end is the upper one.
    if (a.y < b.y)
        std::swap(a, b);
    const kit::Vec4 segment(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
    const float length = segment.Length3();
    const kit::Vec4 mid(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z), 1.0f);
    const kit::Vec4 along = length > kHitFeatureTolerance ? segment * (1.0f / length) : kit::Vec4(0, 1, 0, 0);
    const kit::Vec4 fromMid(p.x - mid.x, p.y - mid.y, p.z - mid.z, 0.0f);
    const float t = fromMid.Dot3(along);
    kit::Vec4 centre = mid;
    kit::Vec4 d = fromMid;
    bool side = false;
    if (t > 0.5f * length) {
        centre = kit::Vec4(a.x, a.y, a.z, 1.0f);
        d = kit::Vec4(p.x - a.x, p.y - a.y, p.z - a.z, 0.0f);
    } else if (t < -0.5f * length) {
        centre = kit::Vec4(b.x, b.y, b.z, 1.0f);
        d = kit::Vec4(p.x - b.x, p.y - b.y, p.z - b.z, 0.0f);
    } else {
        d = fromMid - along * t;
        side = true;
    }
    const float dl = d.Length3();
    if (dl < kHitFeatureTolerance)
        return false;
    d = d * (1.0f / dl);
    if (!side)
        return FeatureTangentQuad(transform, centre, d, radius, radius, radius, out, HitFeatureKind::Capsule);
    // The side rectangle runs along the axis: its second frame axis is the capsule's.
    Matrix44 frame;
    const kit::Vec4 across = along.Cross(d);
    for (int axis = 0; axis < 3; ++axis) {
        frame.m[0][axis] = across[axis];
        frame.m[1][axis] = along[axis];
        frame.m[2][axis] = d[axis];
    }
    return FeatureFrameQuad(transform, centre, frame, radius, 0.5f * length + radius, radius, out,
                            HitFeatureKind::Capsule);
}

// The polygon of a decoded leaf (three or four shape-space vertices) placed by the transform;
// a quad's normal averages those of its two triangles.
bool FeaturePolygonFeature(const kit::QsTransform& transform, const kit::LeafPolygon& leaf, HitFeature* out,
                           HitFeatureKind kind)
{
    if (leaf.count != 3 && leaf.count != 4)
        return false;
    for (int i = 0; i < leaf.count; ++i)
        out->vertices[i] = FeatureAsPoint(transform.TransformPoint(FeatureAsPoint(leaf.vertices[i])));
    if (!FeatureFinishFeature(out, leaf.count, kind))
        return false;
    if (leaf.count == 4) {
        const kit::Vec4 e1 = out->vertices[2] - out->vertices[0];
        const kit::Vec4 e2 = out->vertices[3] - out->vertices[2];
        const kit::Vec4 m = e1.Cross(e2);
        if (m.LengthSquared3() < kDegenerateLengthSq) {
            out->vertexCount = 0;
            return false;
        }
        out->normal = (m.Normalized3() + out->normal).Normalized3();
        out->normal.w = 0.0f;
    }
    return true;
}

// A compound child's transform within the body: the child in the compound is already scaled,
// so only its place and turn remain.
kit::QsTransform FeatureChildTransform(const kit::QsTransform& body, const kit::Shape& compound, int child)
{
    const kit::QsTransform local = compound.ChildTransform(child);
    return kit::QsTransform::Mul(body, kit::QsTransform::Make(local.translation, local.rotation));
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
    case kit::ShapeType::Capsule:
    case kit::ShapeType::MultiSphere:
        if (!FeatureCapsuleFeature(shape, transform, point, out))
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
    : HitFeatureContext(worlds != nullptr && (world == 0 || world == 1) ? worlds->GetWorld(world) : nullptr)
{
}

HitFeatureContext::HitFeatureContext(const kit::World* world) : m_reader(world != nullptr ? &world->GetReader() : nullptr)
{
}

const kit::Shape* HitFeatureContext::LiveShape(int64_t body, kit::QsTransform* transform) const
{
    if (m_reader == nullptr)
        return nullptr;
    const kit::Reader& reader = *m_reader;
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

bool HitFeatureContext::BindLeaf(int64_t body, kit::ShapeKey key)
{
    m_body = -1;
    m_key = kit::kInvalidShapeKey;
    m_leaf = kit::LeafPolygon{};
    if (body < 0 || key == kit::kInvalidShapeKey)
        return false;
    const kit::Shape* shape = LiveShape(body, &m_transform);
    if (shape == nullptr || !kit::GetLeafPolygon(*shape, key, &m_leaf))
        return false;
    m_body = body;
    m_key = key;
    return true;
}

bool HitFeatureContext::GetHitFeature(int64_t body, kit::ShapeKey key, kit::Vec4 point, kit::Vec4 normal, HitFeature* out)
{
    out->vertexCount = 0;
    out->childShape = nullptr;
    kit::QsTransform transform;
    const kit::Shape* shape = LiveShape(body, &transform);
    if (shape == nullptr)
        return false;
    switch (shape->Type()) {
    case kit::ShapeType::Mesh:
    case kit::ShapeType::HeightField:
        return BindLeaf(body, key) &&
               FeaturePolygonFeature(m_transform, m_leaf, out,
                                     shape->Type() == kit::ShapeType::Mesh ? HitFeatureKind::Mesh : HitFeatureKind::HeightField);
    case kit::ShapeType::Compound:
        break;
    default:
        return FeaturePrimitiveFeature(*shape, transform, point, normal, out, false);
    }
    if (key == kit::kInvalidShapeKey)
        return false;
    const int child = static_cast<int>((static_cast<uint32_t>(key) >> kit::kShapeKeyChildShift) & 0xFF);
    const kit::Shape* leaf = shape->Child(child);
    if (leaf == nullptr)
        return false;
    // A triangle of a mesh or height-field child: that polygon.
    if (BindLeaf(body, key)) {
        if (!FeaturePolygonFeature(m_transform, m_leaf, out, HitFeatureKind::CompoundPolygon))
            return false;
        out->childShape = leaf;
        return true;
    }
    // A convex child one level deep, by its own type under its own placement.
    if (!leaf->IsConvex())
        return false;
    m_body = body;
    m_key = key;
    if (!FeaturePrimitiveFeature(*leaf, FeatureChildTransform(transform, *shape, child), point, normal, out, true))
        return false;
    out->childShape = leaf;
    return true;
}

bool HitFeatureContext::GetHitSurfaceData(int64_t body, kit::Vec4 point, const HitFeature& feature, uint64_t* out) const
{
    if (m_reader == nullptr || !m_reader->IsAdded(body))
        return false;
    const uint64_t bodyWord = static_cast<uint64_t>(m_reader->FilterWord(body)) << 32;
    switch (feature.kind) {
    case HitFeatureKind::HeightField: {
        kit::QsTransform transform;
        const kit::Shape* shape = LiveShape(body, &transform);
        const kit::Mat44 placed = kit::Mat44::FromTransform(transform);
        Matrix44 matrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix.m[r][c] = placed.rows[r][c];
        uint32_t attribute = 0;
        if (shape == nullptr || !CellAttributeAt(*shape, matrix, point, &attribute))
            return false;
        *out = attribute | bodyWord;
        return true;
    }
    case HitFeatureKind::Box:
    case HitFeatureKind::Sphere:
    case HitFeatureKind::Capsule:
    case HitFeatureKind::Mesh:
    case HitFeatureKind::Convex:
        *out = bodyWord;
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
