#pragma once
// Matrix44: a 4 x 4 float matrix in the row-vector convention. Rows 0 to 2 hold the basis and
// row 3 the translation; a point p maps to p x M, so applying A and then B is A x B.
// The affine operations below read and write only the x, y and z lanes of each row: callers
// (the scene nodes) keep other data in the fourth lanes.
#include <cstdint>

#include "platform/core/Result.h"

struct Quaternion;
struct Vector3;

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

    // ---- Affine helpers of the component code (x, y and z lanes only) ----
    // Rotation about Y: rows (c, 0, -s), (0, 1, 0), (s, 0, c), zero translation.
    static void RotationY(Matrix44* out, float angle);
    // out[7] = translation, Euler angles, uniform scale (negative for a mirrored basis).
    static void Decompose(float out[7], const Matrix44& matrix);
    // The lengths of basis rows 0, 1 and 2 (x, y and z lanes): the three axis scales.
    static void GetRowLengths(const Matrix44& matrix, Vector3* out);
    // out = a x b through a temporary, so out may be a or b.
    static void MultiplyAffineInto(Matrix44* out, const Matrix44& a, const Matrix44& b);
    void MultiplyInPlace(const Matrix44& other) { MultiplyAffine(this, *this, other); }
    // Rows 0 to 3 from twelve floats in row order.
    static void Set(Matrix44* out, const float values[12]);
    static void FromScale(Matrix44* out, const float scale[3]);
    void SetTranslation(const Vector3& v);
    void Translate(const Vector3& v);
    static void Copy(Matrix44* out, const Matrix44& source);
    // Affine inverse of `source` into `out` (basis = adjugate / determinant, translation =
    // -t x inverse basis). A basis whose determinant is within 1.1920929e-7 of zero (scale 0)
    // has no inverse: `out` becomes the identity and kResultSingularMatrix is reported.
    static void InverseWithDeterminant(Matrix44* out, const Matrix44& source, float determinant);
    static void InverseAffine(const Matrix44& source, Matrix44* out);
    // Post-multiply by a rotation (the rotation happens after this matrix; translation included).
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    void RotateAxisAngle(const Vector3& unitAxis, float angle);
    // The rotation of `angle` radians about the unit axis in rows 0 to 2 (x, y and z lanes) and a
    // zero translation row; the fourth lanes of rows 0 to 2 are left as they were.
    static void FromAxisAngle(Matrix44* out, const Vector3& unitAxis, float angle);
    void RotateByQuaternion(const Quaternion& q);
    // point = point x matrix, translation added.
    static void TransformPointInPlace(Vector3* point, const Matrix44& matrix);
};
