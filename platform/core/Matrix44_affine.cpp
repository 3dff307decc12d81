#include <cmath>

#include "platform/core/Matrix44.h"
#include "platform/core/Quaternion.h"
#include "platform/core/ScalarMath.h"
#include "platform/core/SmallHelpers.h"
#include "platform/core/Vector3.h"

namespace {

// Post-multiplies the x, y and z lanes of all four rows by the 3 x 3 rotation `r`.
void PostMultiplyBasis(Matrix44* m, const float r[3][3])
{
    for (int row = 0; row < 4; ++row) {
        const float x = m->m[row][0], y = m->m[row][1], z = m->m[row][2];
        for (int col = 0; col < 3; ++col) {
            m->m[row][col] = x * r[0][col] + y * r[1][col] + z * r[2][col];
        }
    }
}

void WriteAffineRows(Matrix44* out, const float r[4][3])
{
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            out->m[row][col] = r[row][col];
        }
    }
}

float AffineRowLength(const Matrix44& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

}  // namespace

void Matrix44::RotationY(Matrix44* out, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[4][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {0.0f, 0.0f, 0.0f}};
    WriteAffineRows(out, r);
}

void Matrix44::GetRowLengths(const Matrix44& matrix, Vector3* out)
{
    *out = Vector3{AffineRowLength(matrix, 0), AffineRowLength(matrix, 1), AffineRowLength(matrix, 2)};
}

void Matrix44::Decompose(float out[7], const Matrix44& matrix)
{
    out[0] = matrix.m[3][0];
    out[1] = matrix.m[3][1];
    out[2] = matrix.m[3][2];
    float scale = AffineRowLength(matrix, 0);
    if (Determinant3x3(matrix) < 0.0f) {
        scale = -scale;
    }
    Matrix44 basis = matrix;
    const float lengths[3] = {scale, AffineRowLength(matrix, 1), AffineRowLength(matrix, 2)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            basis.m[row][col] = matrix.m[row][col] / lengths[row];
        }
    }
    ToEulerAngles(basis, &out[3]);
    out[6] = scale;
}

void Matrix44::MultiplyAffineInto(Matrix44* out, const Matrix44& a, const Matrix44& b)
{
    // MultiplyAffine already works through a temporary.
    MultiplyAffine(out, a, b);
}

void Matrix44::Set(Matrix44* out, const float values[12])
{
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            out->m[row][col] = values[row * 3 + col];
        }
    }
}

void Matrix44::FromScale(Matrix44* out, const float scale[3])
{
    const float r[4][3] = {{scale[0], 0.0f, 0.0f}, {0.0f, scale[1], 0.0f}, {0.0f, 0.0f, scale[2]}, {0.0f, 0.0f, 0.0f}};
    WriteAffineRows(out, r);
}

void Matrix44::SetTranslation(const Vector3& v)
{
    m[3][0] = v.x;
    m[3][1] = v.y;
    m[3][2] = v.z;
}

void Matrix44::Translate(const Vector3& v)
{
    m[3][0] += v.x;
    m[3][1] += v.y;
    m[3][2] += v.z;
}

void Matrix44::Copy(Matrix44* out, const Matrix44& source)
{
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            out->m[row][col] = source.m[row][col];
        }
    }
}

void Matrix44::InverseWithDeterminant(Matrix44* out, const Matrix44& source, float determinant)
{
    if (!(std::fabs(determinant) > kNearlyZero)) {
        // 1 / ~0 would spread infinities through every transform built from the inverse.
        const float identity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        WriteAffineRows(out, identity);
        ReportResult("Matrix44::InverseWithDeterminant", nullptr, kResultSingularMatrix, kLevelWarning);
        return;
    }
    const auto& m = source.m;
    const float inv = 1.0f / determinant;
    float r[4][3];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    for (int col = 0; col < 3; ++col) {
        r[3][col] = -(m[3][0] * r[0][col] + m[3][1] * r[1][col] + m[3][2] * r[2][col]);
    }
    WriteAffineRows(out, r);
}

void Matrix44::InverseAffine(const Matrix44& source, Matrix44* out)
{
    InverseWithDeterminant(out, source, Determinant3x3(source));
}

void Matrix44::RotateX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
    PostMultiplyBasis(this, r);
}

void Matrix44::RotateY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    PostMultiplyBasis(this, r);
}

void Matrix44::RotateZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float r[3][3] = {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
    PostMultiplyBasis(this, r);
}

namespace {

// The rotation basis of `angle` radians about the unit axis (row-vector convention).
void AxisAngleBasis(const Vector3& axis, float angle, float r[3][3])
{
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float a = axis.x, b = axis.y, cz = axis.z;
    const float rows[3][3] = {{a * a * t + c, a * b * t + cz * s, a * cz * t - b * s},
                              {a * b * t - cz * s, b * b * t + c, b * cz * t + a * s},
                              {a * cz * t + b * s, b * cz * t - a * s, cz * cz * t + c}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = rows[i][j];
        }
    }
}

}  // namespace

void Matrix44::RotateAxisAngle(const Vector3& axis, float angle)
{
    float r[3][3];
    AxisAngleBasis(axis, angle, r);
    PostMultiplyBasis(this, r);
}

void Matrix44::FromAxisAngle(Matrix44* out, const Vector3& unitAxis, float angle)
{
    float r[3][3];
    AxisAngleBasis(unitAxis, angle, r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out->m[i][j] = r[i][j];
        }
        out->m[3][i] = 0.0f;
    }
}

void Matrix44::RotateByQuaternion(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y},
                           {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x},
                           {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y}};
    PostMultiplyBasis(this, r);
}

void Matrix44::TransformPointInPlace(Vector3* p, const Matrix44& matrix)
{
    const Vector3 point = *p;
    TransformPoint(point, matrix, p);
}
