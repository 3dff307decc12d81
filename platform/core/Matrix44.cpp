#include "platform/core/Matrix44.h"

#include <emmintrin.h>

#include <cmath>

#include "platform/core/ScalarMath.h"

namespace {

void WriteBasis(Matrix44* out, const float angles[3], float scale) {
    const float sx = std::sin(angles[0]), cx = std::cos(angles[0]);
    const float sy = std::sin(angles[1]), cy = std::cos(angles[1]);
    const float sz = std::sin(angles[2]), cz = std::cos(angles[2]);
    // Rx x Ry x Rz for row vectors, multiplied out.
    out->m[0][0] = scale * (cy * cz);
    out->m[0][1] = scale * (cy * sz);
    out->m[0][2] = scale * (-sy);
    out->m[1][0] = scale * (sx * sy * cz - cx * sz);
    out->m[1][1] = scale * (sx * sy * sz + cx * cz);
    out->m[1][2] = scale * (sx * cy);
    out->m[2][0] = scale * (cx * sy * cz + sx * sz);
    out->m[2][1] = scale * (cx * sy * sz - sx * cz);
    out->m[2][2] = scale * (cx * cy);
}

}  // namespace

Matrix44 Matrix44::Identity() {
    Matrix44 result{};
    result.m[0][0] = result.m[1][1] = result.m[2][2] = result.m[3][3] = 1.0f;
    return result;
}

void Matrix44::FromTranslationRotationScale(Matrix44* out, const float position[3], const float angles[3], float scale) {
    WriteBasis(out, angles, scale);
    out->m[3][0] = position[0];
    out->m[3][1] = position[1];
    out->m[3][2] = position[2];
}

void Matrix44::FromEulerAngles(Matrix44* out, const float angles[3]) {
    WriteBasis(out, angles, 1.0f);
    out->m[3][0] = out->m[3][1] = out->m[3][2] = 0.0f;
}

void Matrix44::ToEulerAngles(const Matrix44& matrix, float angles[3]) {
    const float m02 = matrix.m[0][2];
    if (-m02 <= -1.0f) {
        angles[1] = -kHalfPi;
    } else if (-m02 >= 1.0f) {
        angles[1] = kHalfPi;
    } else {
        angles[1] = std::asin(-m02);
    }
    if (std::fabs(m02) > 0.99999f) {
        angles[2] = 0.0f;
        angles[0] = -std::atan2(matrix.m[2][1], matrix.m[1][1]);
    } else {
        angles[0] = std::atan2(matrix.m[1][2], matrix.m[2][2]);
        angles[2] = std::atan2(matrix.m[0][1], matrix.m[0][0]);
    }
}

namespace {

// Row `row` of `out` becomes `r` in its x, y and z lanes; the fourth lane keeps what `out` held.
inline void StoreAffineRow(Matrix44* out, int row, __m128 r) {
    const __m128 old = _mm_load_ps(out->m[row]);
    const __m128 zw = _mm_shuffle_ps(r, old, _MM_SHUFFLE(3, 3, 2, 2));
    _mm_store_ps(out->m[row], _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
}

inline __m128 CombineRows(const float* a, __m128 b0, __m128 b1, __m128 b2) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a[0]), b0), _mm_mul_ps(_mm_set1_ps(a[1]), b1)),
                      _mm_mul_ps(_mm_set1_ps(a[2]), b2));
}

}  // namespace

void Matrix44::MultiplyAffine(Matrix44* out, const Matrix44& a, const Matrix44& b) {
    // Each result row is a weighted sum of b's rows, four lanes at a time; every row is formed
    // before any is stored, so out may be a or b. The fourth lanes of b only reach the fourth
    // lanes of the sums, which are discarded; they are cleared first, since whatever callers keep
    // there (or never set) may be a denormal that would slow every product.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 b0 = _mm_and_ps(_mm_load_ps(b.m[0]), xyz);
    const __m128 b1 = _mm_and_ps(_mm_load_ps(b.m[1]), xyz);
    const __m128 b2 = _mm_and_ps(_mm_load_ps(b.m[2]), xyz);
    const __m128 r0 = CombineRows(a.m[0], b0, b1, b2);
    const __m128 r1 = CombineRows(a.m[1], b0, b1, b2);
    const __m128 r2 = CombineRows(a.m[2], b0, b1, b2);
    const __m128 r3 = _mm_add_ps(CombineRows(a.m[3], b0, b1, b2), _mm_and_ps(_mm_load_ps(b.m[3]), xyz));
    StoreAffineRow(out, 0, r0);
    StoreAffineRow(out, 1, r1);
    StoreAffineRow(out, 2, r2);
    StoreAffineRow(out, 3, r3);
}

float Matrix44::Determinant3x3(const Matrix44& x) {
    const auto& m = x.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void Matrix44::InverseWithDeterminantCopy(Matrix44* matrix, float determinant) {
    InverseWithDeterminant(matrix, *matrix, determinant);
}

namespace {

// The determinant of the 3 x 3 matrix left after deleting row `skipRow` and column `skipCol`.
float Minor(const float m[4][4], int skipRow, int skipCol) {
    int rows[3];
    int cols[3];
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != skipRow) {
            rows[r++] = i;
        }
        if (i != skipCol) {
            cols[c++] = i;
        }
    }
    auto at = [&](int r, int c) { return m[rows[r]][cols[c]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) - at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

}  // namespace

float Matrix44::Determinant4x4(const Matrix44& matrix) {
    float result = 0.0f;
    for (int col = 0; col < 4; ++col) {
        const float sign = (col & 1) == 0 ? 1.0f : -1.0f;
        result += sign * matrix.m[0][col] * Minor(matrix.m, 0, col);
    }
    return result;
}

void Matrix44::InverseWithDeterminant(Matrix44* matrix, float determinant) {
    if (!(std::fabs(determinant) > 1.1920929e-7f)) {
        // Scaling by 1 / ~0 would spread infinities through every transform built from it.
        *matrix = Identity();
        ReportResult("Matrix44::InverseWithDeterminant", nullptr, kResultSingularMatrix, kLevelWarning);
        return;
    }
    const float inverse = 1.0f / determinant;
    float adjugate[4][4];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Transposed cofactor: the minor of (col, row).
            const float sign = ((row + col) & 1) == 0 ? 1.0f : -1.0f;
            adjugate[row][col] = sign * Minor(matrix->m, col, row);
        }
    }
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            matrix->m[row][col] = adjugate[row][col] * inverse;
        }
    }
}
