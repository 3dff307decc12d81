#include "platform/core/Bounds.h"

#include <cmath>

#include "platform/core/Matrix44.h"
#include "platform/core/ScalarMath.h"

namespace {

float* BoundsLane(Vector3& v, int axis) { return axis == 0 ? &v.x : (axis == 1 ? &v.y : &v.z); }
float BoundsLaneOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

void BoundingBox::Merge(const BoundingBox& other)
{
    min = {std::fmin(min.x, other.min.x), std::fmin(min.y, other.min.y), std::fmin(min.z, other.min.z)};
    max = {std::fmax(max.x, other.max.x), std::fmax(max.y, other.max.y), std::fmax(max.z, other.max.z)};
}

void BoundingBox::Transform(const Matrix44& matrix)
{
    Vector3 newMin{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
    Vector3 newMax = newMin;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const float c = matrix.m[i][j] * BoundsLaneOf(min, i);
            const float d = matrix.m[i][j] * BoundsLaneOf(max, i);
            *BoundsLane(newMin, j) += c < d ? c : d;
            *BoundsLane(newMax, j) += c < d ? d : c;
        }
    }
    min = newMin;
    max = newMax;
}

void BoundingSphere::FromBox(BoundingSphere* out, const BoundingBox& box)
{
    out->centre = (box.min + box.max) * 0.5f;
    out->radius = ((box.max - box.min) * 0.5f).Length();
}

void BoundingSphere::Merge(const BoundingSphere& other)
{
    const Vector3 offset = other.centre - centre;
    const float d = offset.Length();
    const float r1 = radius, r2 = other.radius;
    if ((r2 - r1) * (r2 - r1) >= d * d) {
        if (r1 < r2) {
            *this = other;
        }
        return;
    }
    const float newRadius = (r1 + d + r2) * 0.5f;
    if (d > kNearlyZero) {
        centre = centre + offset * ((newRadius - r1) / d);
    }
    radius = newRadius;
}
