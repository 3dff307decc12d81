#include "physics/PhysicsGeometry.h"

#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

kit::Mat44 AxisRotation(int axis, float angle)
{
    kit::Vec4 a;
    a[axis] = 1.0f;
    return kit::Mat44::FromRotation(kit::Quat::FromAxisAngle(a, angle));
}

float Length3(kit::Vec4 v) { return std::sqrt(v.Dot3(v)); }

// z of the Euler angles from the image of the X axis.
float EulerZ(const kit::Mat44& m, float tolerance)
{
    kit::Vec4 g = m.rows[0];
    g.z = 0.0f;
    float z = Length3(g) > tolerance ? kit::Atan2(g.y, g.x) : 0.0f;
    if (m.rows[2].z < 0.0f)
        z += kPi;
    return z;
}

// y of the Euler angles from the image of the Z axis (0 when it is too short).
float EulerY(const kit::Mat44& m1, float tolerance, float* horizontal)
{
    kit::Vec4 w = m1.rows[2];
    w.y = 0.0f;
    float length = Length3(w);
    if (length <= tolerance)
        length = 0.0f;
    *horizontal = length;
    float y = length > 0.0f ? kit::Atan2(w.x, w.z) : 0.0f;
    if (m1.rows[1].y < 0.0f)
        y += kPi;
    return y;
}

}  // namespace

kit::Mat44 ToKitMatrix(const Matrix44& m)
{
    kit::Mat44 k;
    for (int r = 0; r < 4; ++r)
        k.rows[r] = kit::Vec4(m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
    return k;
}

void FromKitMatrix(const kit::Mat44& k, Matrix44* out)
{
    for (int r = 0; r < 4; ++r) {
        out->m[r][0] = k.rows[r].x;
        out->m[r][1] = k.rows[r].y;
        out->m[r][2] = k.rows[r].z;
        out->m[r][3] = k.rows[r].w;
    }
}


kit::Quat EulerToQuaternion(const Vector3& angles)
{
    kit::Quat q = kit::Quat::FromEuler(angles.x, angles.y, angles.z);
    const float d = q.Dot(q);
    if (d <= 0.0f)
        return kit::Quat::Identity();
    float r = 1.0f / std::sqrt(d);
    r = r * (1.5f - 0.5f * d * r * r);
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}

void MakeEulerRotation(const Vector3& angles, Matrix44* out)
{
    FromKitMatrix(kit::Mat44::FromRotation(EulerToQuaternion(angles)), out);
}

void MakeEulerTransform(const Vector3& position, const Vector3& angles, Matrix44* out)
{
    MakeEulerRotation(angles, out);
    out->m[3][0] = position.x;
    out->m[3][1] = position.y;
    out->m[3][2] = position.z;
    out->m[3][3] = 1.0f;
}

Vector3 MatrixToEuler(const Matrix44& rotation, float tolerance)
{
    const kit::Mat44 m = ToKitMatrix(rotation);
    float z = EulerZ(m, tolerance);
    kit::Mat44 m1 = m * AxisRotation(2, -z);
    float horizontal = 0.0f;
    float y = EulerY(m1, tolerance, &horizontal);
    bool pole = false;
    if (!(horizontal > 0.01f)) {
        pole = true;
        const kit::Mat44 turned = AxisRotation(0, kPi * 0.5f) * m;
        z = EulerZ(turned, tolerance);
        m1 = turned * AxisRotation(2, -z);
        y = EulerY(m1, tolerance, &horizontal);
    }
    const kit::Mat44 m2 = m1 * AxisRotation(1, -y);
    kit::Vec4 g = m2.rows[1];
    g.x = 0.0f;
    float x = Length3(g) > tolerance ? kit::Atan2(g.z, g.y) : 0.0f;
    if (m2.rows[0].x < 0.0f)
        x += kPi;
    if (pole)
        x -= kPi * 0.5f;
    return {x, y, z};
}

void LookRotation(kit::Vec4 d, float tolerance, Matrix44* out)
{
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    const float yaw = horizontal > tolerance ? kit::Atan2(d.x, d.z) : 0.0f;
    Matrix44 turn;
    MakeEulerTransform({}, {0.0f, -yaw, 0.0f}, &turn);
    const kit::Vec4 r = TransformDirection(turn, d);
    const float vertical = std::sqrt(r.y * r.y + r.z * r.z);
    const float pitch = vertical > tolerance ? kit::Atan2(r.z, r.y) - kPi * 0.5f : -kPi * 0.5f;
    MakeEulerRotation({pitch, yaw, 0.0f}, out);
}

Vector3 NodeWorldTranslation(const SceneNode* node)
{
    if (node == nullptr)
        return {};
    Matrix44 world;
    node->GetWorldMatrix(&world);
    return {world.m[3][0], world.m[3][1], world.m[3][2]};
}

void TransformInNodeSpace(const SceneNode* node, const Vector3& position, const Vector3& angles, Matrix44* out)
{
    MakeEulerTransform(position, angles, out);
    if (node != nullptr) {
        Matrix44 world;
        node->GetWorldMatrix(&world);
        Matrix44::MultiplyAffine(out, *out, world);
    }
}

bool InvertAffine(const Matrix44& m, Matrix44* out)
{
    const float det = Matrix44::Determinant3x3(m);
    if (!(std::fabs(det) > kPhysicsEpsilon))
        return false;
    Matrix44 inverse = m;
    Matrix44::InverseWithDeterminantCopy(&inverse, det);
    inverse.m[0][3] = inverse.m[1][3] = inverse.m[2][3] = 0.0f;
    inverse.m[3][3] = 1.0f;
    *out = inverse;
    return true;
}

bool RelativeTransform(const SceneNode* nodeA, const Vector3& positionA, const Vector3& anglesA, const SceneNode* nodeB,
                       const Vector3& positionB, const Vector3& anglesB, Matrix44* out)
{
    Matrix44 a, b, inverse;
    TransformInNodeSpace(nodeA, positionA, anglesA, &a);
    TransformInNodeSpace(nodeB, positionB, anglesB, &b);
    if (!InvertAffine(b, &inverse)) {
        *out = Matrix44::Identity();
        return false;
    }
    Matrix44::MultiplyAffine(out, a, inverse);
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return true;
}

kit::Vec4 TransformPoint(const Matrix44& m, kit::Vec4 p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

kit::Vec4 TransformDirection(const Matrix44& m, kit::Vec4 d)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2], 0.0f};
}

Segment MakeSegment(kit::Vec4 start, kit::Vec4 end)
{
    Segment s;
    const kit::Vec4 d = end - start;
    const float lengthSq = d.Dot3(d);
    if (!(lengthSq >= kDegenerateLengthSq))
        return s;
    s.start = start;
    s.end = end;
    s.direction = d * (1.0f / std::sqrt(lengthSq));
    s.direction.w = 0.0f;
    s.valid = true;
    return s;
}

bool HorizontalDirection(kit::Vec4 v, kit::Vec4* out)
{
    const kit::Vec4 h(v.x, 0.0f, v.z, 0.0f);
    const float lengthSq = h.Dot3(h);
    if (!(lengthSq >= kDegenerateLengthSq)) {
        *out = kit::Vec4();
        return false;
    }
    *out = h * (1.0f / std::sqrt(lengthSq));
    return true;
}

bool MoveTowards(kit::Vec4 from, kit::Vec4 to, float distance, kit::Vec4* out)
{
    const kit::Vec4 d = to - from;
    const float lengthSq = d.Dot3(d);
    if (!(lengthSq >= kDegenerateLengthSq)) {
        *out = kit::Vec4(from.x, from.y, from.z, 1.0f);
        return false;
    }
    const kit::Vec4 p = from + d * (distance / std::sqrt(lengthSq));
    *out = kit::Vec4(p.x, p.y, p.z, 1.0f);
    return true;
}

bool TriangleNormal(kit::Vec4 p0, kit::Vec4 p1, kit::Vec4 p2, kit::Vec4* out)
{
    const kit::Vec4 n = (p1 - p0).Cross(p2 - p1);
    const float lengthSq = n.Dot3(n);
    if (!(lengthSq >= kDegenerateLengthSq)) {
        *out = kit::Vec4();
        return false;
    }
    *out = n * (1.0f / std::sqrt(lengthSq));
    return true;
}

bool LineThroughTriangle(kit::Vec4 p, kit::Vec4 q, kit::Vec4 r, const Segment& line)
{
    if (!line.valid)
        return false;
    const kit::Vec4 o = line.start;
    const kit::Vec4 d = line.direction;
    const float a = (p - o).Cross(q - p).Dot3(d);
    const float b = (q - o).Cross(r - q).Dot3(d);
    const float c = (r - o).Cross(p - r).Dot3(d);
    return (a >= 0.0f && b >= 0.0f && c >= 0.0f) || (a <= 0.0f && b <= 0.0f && c <= 0.0f);
}

bool PointLineDistance(kit::Vec4 point, const Segment& line, float* distance)
{
    *distance = 0.0f;
    if (!line.valid)
        return false;
    const kit::Vec4 v = point - line.start;
    const float along = v.Dot3(line.direction);
    *distance = std::sqrt(std::max(0.0f, v.Dot3(v) - along * along));
    return true;
}

bool SegmentClosestPoints(const Segment& a, const Segment& b, SegmentClosestResult* out)
{
    if (!a.valid || !b.valid)
        return false;
    const float k = a.direction.Dot3(b.direction);
    if (k * k > 0.999997f)
        return false;
    const kit::Vec4 w = b.start - a.start;
    const float h = w.Dot3(a.direction);
    const float m = w.Dot3(b.direction);
    const float denominator = 1.0f - k * k;
    const float s = (h - k * m) / denominator;
    const float t = (k * h - m) / denominator;
    out->s = s;
    out->t = t;
    out->onLineA = a.start + a.direction * s;
    out->onLineB = b.start + b.direction * t;
    const float lengthA = Length3(a.end - a.start);
    const float lengthB = Length3(b.end - b.start);
    out->fractionA = s / lengthA;
    out->fractionB = t / lengthB;
    out->clampedA = s < 0.0f ? a.start : (s > lengthA ? a.end : out->onLineA);
    const kit::Vec4 clampedB = t < 0.0f ? b.start : (t > lengthB ? b.end : out->onLineB);
    out->distance = Length3(out->clampedA - clampedB);
    return true;
}

bool ParallelSegmentsDistance(const Segment& a, const Segment& b, float* distance)
{
    *distance = 0.0f;
    if (!a.valid || !b.valid)
        return false;
    if (std::fabs(a.direction.Dot3(b.direction)) - 1.0f > kSmallestDimension)
        return false;
    float fromA = 0.0f, fromB = 0.0f;
    if (!PointLineDistance(a.start, b, &fromA) || !PointLineDistance(b.start, a, &fromB))
        return false;
    *distance = 0.5f * (fromA + fromB);
    return true;
}

kit::Vec4 DampedSpringStep(float duration, kit::Vec4 target, kit::Vec4* position, kit::Vec4* velocity, float frequency)
{
    const float omega = 2.0f * kPi * frequency;
    kit::Vec4 p = *position;
    kit::Vec4 v = *velocity;
    for (float d = duration; d > 0.0f; d -= 0.01f) {
        const float h = std::min(d, 0.01f);
        v = v + ((target - p) * (omega * omega) - v * (2.0f * 1.2f * omega)) * h;
        p = p + v * h;
    }
    *position = p;
    *velocity = v;
    return p;
}
