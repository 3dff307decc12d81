#pragma once
// Matrix44: a 4 x 4 float matrix in the row-vector convention. Rows 0 to 2 hold the basis and
// row 3 the translation; a point p maps to p x M, so applying A and then B is A x B.
// The affine operations below read and write only the x, y and z lanes of each row: callers
// (the scene nodes) keep other data in the fourth lanes.
#include <cstdint>

#include "platform/core/Result.h"

// Reported when a matrix without an inverse is asked to invert.
constexpr Result kResultSingularMatrix = ResultCode(0x96000010);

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
    // The full 4 x 4 inverse: every element becomes the matching element of the adjugate (all
    // sixteen cofactors taken from the matrix as it was) times 1 / determinant, the caller's
    // determinant of all four rows. A determinant within 1.1920929e-7 of zero (an entity scaled
    // to 0) has no inverse: the matrix becomes the identity and kResultSingularMatrix is
    // reported as a warning.
    static void InverseWithDeterminant(Matrix44* matrix, float determinant);
    // The determinant of all sixteen elements.
    static float Determinant4x4(const Matrix44& matrix);
};
