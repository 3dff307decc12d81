#pragma once
// Small matrix, box and frustum operations shared by the cameras, lights and passes. Matrices
// are row-vector Matrix44; an affine matrix's fourth column is taken as (0, 0, 0, 1) whatever
// is stored there. Every output may be one of the inputs.
#include "platform/core/Bounds.h"
#include "platform/core/Vector3.h"

struct Matrix44;
struct OrientedBox;

// A view-space frustum: six planes (a, b, c, d with a x + b y + c z + d = 0), two copies of the
// near plane, and the eight corners.
struct Frustum {
    struct Plane {
        Vector3 normal;
        float d = 0.0f;
    };
    Plane planes[8];
    Vector3 corners[8];
};

// out[i][j] = m[j][i].
Matrix44* TransposeMatrix(Matrix44* out, const Matrix44& m);
// out = a x b over all sixteen entries.
Matrix44* MultiplyMatrix4x4(Matrix44* out, const Matrix44& a, const Matrix44& b);
// out = a x b with b affine; out[i][3] = a[i][3].
Matrix44* MultiplyMatrix4x4ByAffine(Matrix44* out, const Matrix44& a, const Matrix44& affine);
// Every entry within 1.1920929e-7.
bool MatrixNearlyEqual(const Matrix44& a, const Matrix44& b);
// The axis-aligned bounds of the box's eight corners.
BoundingBox* OrientedBoxToAabb(BoundingBox* out, const OrientedBox& box);
// Each plane through the affine m (normal through the basis and renormalised, a point of the
// plane through all of m, d from both), each corner as a point.
Frustum* TransformFrustum(Frustum* out, const Frustum& in, const Matrix44& affine);
