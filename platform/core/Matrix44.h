#pragma once
// Matrix44: a 4 x 4 float matrix in the row-vector convention. Rows 0 to 2 hold the basis and
// row 3 the translation; a point p maps to p x M, so applying A and then B is A x B.
// The affine operations below read and write only the x, y and z lanes of each row: callers
// (the scene nodes) keep other data in the fourth lanes.
#include <cstdint>

struct alignas(16) Matrix44 {
    float m[4][4];

    static Matrix44 Identity();

    // basis = scale x Rx x Ry x Rz (a row vector turns about X, then Y, then Z); translation =
    // position. Euler angles in radians.
    static void FromTranslationRotationScale(Matrix44* out, const float position[3], const float angles[3], float scale);
    // The same basis with scale 1 and a zero translation row.
    static void FromEulerAngles(Matrix44* out, const float angles[3]);
    // The Euler angles of a pure rotation basis (the inverse of FromEulerAngles).
    static void ToEulerAngles(const Matrix44& matrix, float angles[3]);
    // out = a x b for affine matrices; out may be a or b.
    static void MultiplyAffine(Matrix44* out, const Matrix44& a, const Matrix44& b);
    static float Determinant3x3(const Matrix44& matrix);
    // Replaces the matrix by its affine inverse; the determinant must not be zero.
    static void InverseWithDeterminantCopy(Matrix44* matrix, float determinant);
};
