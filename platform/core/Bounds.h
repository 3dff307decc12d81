#pragma once
// Axis-aligned boxes and spheres of the component code (render bounds, fade bounds, cells).
// Plain values; any thread.
#include "platform/core/Vector3.h"

struct Matrix44;

struct BoundingBox {
    Vector3 min;
    Vector3 max;

    // Per axis the smaller minimum and the larger maximum.
    void Merge(const BoundingBox& other);
    // Becomes the axis-aligned box around this box transformed by the affine matrix.
    void Transform(const Matrix44& matrix);
};

struct BoundingSphere {
    Vector3 centre;
    float radius = 0.0f;

    // The sphere through the box's corners: centre the midpoint, radius half the diagonal.
    static void FromBox(BoundingSphere* out, const BoundingBox& box);
    // Becomes the smallest sphere (centred on the line of centres) holding both.
    void Merge(const BoundingSphere& other);
};
