#pragma once
// OrientedBox: a box given by its centre, three unit axes and three half extents. A plain value.
#include "platform/core/Vector3.h"

struct Matrix44;

struct OrientedBox {
    Vector3 centre;
    Vector3 axes[3] = {Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}};
    Vector3 halfExtents;

    // The box of the bounds [minimum, maximum] taken through `transform`: centre = the bounds'
    // middle through the transform, axes = the normalised basis rows, half extents = half the
    // bounds' sizes times the rows' lengths.
    static OrientedBox FromTransformAndBounds(const Matrix44& transform, const Vector3& minimum, const Vector3& maximum);
};
