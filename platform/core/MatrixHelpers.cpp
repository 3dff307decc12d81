#include "platform/core/MatrixHelpers.h"

#include "platform/core/Matrix44.h"
#include "platform/core/OrientedBox.h"

#include <cmath>

namespace {

Vector3 TransformByBasis(const Vector3& v, const Matrix44& m)
{
    return Vector3{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vector3 TransformAsPoint(const Vector3& v, const Matrix44& m)
{
    const Vector3 b = TransformByBasis(v, m);
    return Vector3{b.x + m.m[3][0], b.y + m.m[3][1], b.z + m.m[3][2]};
}

}  // namespace

OrientedBox OrientedBox::FromTransformAndBounds(const Matrix44& transform, const Vector3& minimum, const Vector3& maximum)
{
    OrientedBox box;
    const Vector3 middle{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f};
    box.centre = TransformAsPoint(middle, transform);
    const float half[3] = {(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, (maximum.z - minimum.z) * 0.5f};
    float extents[3];
    for (int i = 0; i < 3; ++i) {
        Vector3 row{transform.m[i][0], transform.m[i][1], transform.m[i][2]};
        extents[i] = half[i] * row.Length();
        row.Normalize();
        box.axes[i] = row;
    }
    box.halfExtents = Vector3{extents[0], extents[1], extents[2]};
    return box;
}

Matrix44* TransposeMatrix(Matrix44* out, const Matrix44& m)
{
    Matrix44 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = m.m[j][i];
    *out = t;
    return out;
}

Matrix44* MultiplyMatrix4x4(Matrix44* out, const Matrix44& a, const Matrix44& b)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
    return out;
}

Matrix44* MultiplyMatrix4x4ByAffine(Matrix44* out, const Matrix44& a, const Matrix44& affine)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * affine.m[0][j] + a.m[i][1] * affine.m[1][j] + a.m[i][2] * affine.m[2][j] +
                        a.m[i][3] * affine.m[3][j];
        r.m[i][3] = a.m[i][3];
    }
    *out = r;
    return out;
}

bool MatrixNearlyEqual(const Matrix44& a, const Matrix44& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= Vector3::kEpsilon))
                return false;
    return true;
}

BoundingBox* OrientedBoxToAabb(BoundingBox* out, const OrientedBox& box)
{
    float r[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (int corner = 0; corner < 8; ++corner) {
        const float sx = (corner & 1) ? 1.0f : -1.0f;
        const float sy = (corner & 2) ? 1.0f : -1.0f;
        const float sz = (corner & 4) ? 1.0f : -1.0f;
        const float a = sx * box.halfExtents.x, b = sy * box.halfExtents.y, c = sz * box.halfExtents.z;
        const float p[3] = {box.centre.x + a * box.axes[0].x + b * box.axes[1].x + c * box.axes[2].x,
                            box.centre.y + a * box.axes[0].y + b * box.axes[1].y + c * box.axes[2].y,
                            box.centre.z + a * box.axes[0].z + b * box.axes[1].z + c * box.axes[2].z};
        for (int k = 0; k < 3; ++k) {
            r[k] = std::fmin(r[k], p[k]);
            r[3 + k] = std::fmax(r[3 + k], p[k]);
        }
    }
    out->min = Vector3{r[0], r[1], r[2]};
    out->max = Vector3{r[3], r[4], r[5]};
    return out;
}

Frustum* TransformFrustum(Frustum* out, const Frustum& in, const Matrix44& affine)
{
    Frustum r;
    for (int k = 0; k < 8; ++k) {
        const Frustum::Plane& plane = in.planes[k];
        // A point of the plane: n x (-d) for a unit normal (n . p + d = 0).
        const Vector3 point{-plane.normal.x * plane.d, -plane.normal.y * plane.d, -plane.normal.z * plane.d};
        Vector3 normal = TransformByBasis(plane.normal, affine);
        normal.Normalize();
        const Vector3 moved = TransformAsPoint(point, affine);
        r.planes[k].normal = normal;
        r.planes[k].d = -normal.Dot(moved);
        r.corners[k] = TransformAsPoint(in.corners[k], affine);
    }
    *out = r;
    return out;
}
