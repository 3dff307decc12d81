#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectAffineNear(const Matrix44& a, const Matrix44& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
        }
    }
}

TEST(Matrix44Test, RotationsTurnRowVectorsAboutXThenYThenZ) {
    // A quarter turn about Z maps the X axis to Y (row vector times matrix).
    Matrix44 m = Matrix44::Identity();
    const float aboutZ[3] = {0, 0, 1.5707963f};
    Matrix44::FromEulerAngles(&m, aboutZ);
    EXPECT_NEAR(m.m[0][0], 0, 1e-6);
    EXPECT_NEAR(m.m[0][1], 1, 1e-6);
    // X first, then Y: turning (0, 1, 0) a quarter about X gives (0, 0, 1); a quarter about Y
    // then gives (1, 0, 0).
    const float xThenY[3] = {1.5707963f, 1.5707963f, 0};
    Matrix44::FromEulerAngles(&m, xThenY);
    EXPECT_NEAR(m.m[1][0], 1, 1e-6);
    EXPECT_NEAR(m.m[1][1], 0, 1e-6);
    EXPECT_NEAR(m.m[1][2], 0, 1e-6);
}

TEST(Matrix44Test, EulerAnglesRoundTripAndGimbalCase) {
    const float cases[][3] = {{0.3f, -0.7f, 1.1f}, {-2.0f, 0.2f, 0.5f}, {0.4f, 1.5707963f, 0.0f}};
    for (const auto& angles : cases) {
        Matrix44 m = Matrix44::Identity();
        Matrix44::FromEulerAngles(&m, angles);
        float back[3];
        Matrix44::ToEulerAngles(m, back);
        Matrix44 again = Matrix44::Identity();
        Matrix44::FromEulerAngles(&again, back);
        ExpectAffineNear(m, again, 1e-4f);
    }
}

TEST(Matrix44Test, InverseUndoesAScaledRotatedTranslation) {
    const float position[3] = {4, -2, 7};
    const float angles[3] = {0.3f, 0.9f, -1.2f};
    Matrix44 m = Matrix44::Identity();
    Matrix44::FromTranslationRotationScale(&m, position, angles, 2.5f);
    Matrix44 inverse = m;
    const float det = Matrix44::Determinant3x3(m);
    EXPECT_NEAR(det, 2.5f * 2.5f * 2.5f, 1e-3);
    Matrix44::InverseWithDeterminantCopy(&inverse, det);
    Matrix44 product = Matrix44::Identity();
    Matrix44::MultiplyAffine(&product, m, inverse);
    ExpectAffineNear(product, Matrix44::Identity());
}

TEST(Matrix44Test, MultiplyAffineLeavesFourthLanesAndAllowsAliasing) {
    Matrix44 a = Matrix44::Identity();
    const float p[3] = {1, 2, 3};
    const float zero[3] = {0, 0, 0};
    Matrix44::FromTranslationRotationScale(&a, p, zero, 2.0f);
    a.m[0][3] = 42.0f;
    Matrix44 b = Matrix44::Identity();
    const float q[3] = {10, 0, 0};
    Matrix44::FromTranslationRotationScale(&b, q, zero, 1.0f);
    Matrix44::MultiplyAffine(&a, a, b);
    EXPECT_FLOAT_EQ(a.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(a.m[0][0], 2.0f);
    EXPECT_EQ(a.m[0][3], 42.0f);
}

TEST(Matrix44Test, MultiplyAffineMatchesTheRowSumsWhateverTheFourthLanesHold) {
    const float pa[3] = {1, -2, 3}, aa[3] = {0.3f, -0.7f, 1.1f};
    const float pb[3] = {-4, 5, 0.5f}, ab[3] = {-1.2f, 0.4f, 2.0f};
    Matrix44 a{};
    Matrix44 b{};
    Matrix44::FromTranslationRotationScale(&a, pa, aa, 1.5f);
    Matrix44::FromTranslationRotationScale(&b, pb, ab, 0.75f);
    for (int row = 0; row < 4; ++row) {
        a.m[row][3] = std::numeric_limits<float>::quiet_NaN();
        b.m[row][3] = std::numeric_limits<float>::infinity();
    }
    float expected[4][3];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            expected[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] + a.m[row][2] * b.m[2][col] +
                                 (row == 3 ? b.m[3][col] : 0.0f);
        }
    }
    // The product written over b, its right operand.
    Matrix44::MultiplyAffine(&b, a, b);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_NEAR(b.m[row][col], expected[row][col], 1e-5f) << row << "," << col;
        }
        EXPECT_TRUE(std::isinf(b.m[row][3]));
    }
}

}  // namespace

namespace {

void Multiply4(const Matrix44& a, const Matrix44& b, Matrix44* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[r][k] * b.m[k][c];
            }
            out->m[r][c] = sum;
        }
    }
}

TEST(Matrix44Test, FullInverseUndoesAProjectionLikeMatrix) {
    // Fourth lanes in use, as in a projection: the affine inverse would be wrong here.
    Matrix44 m{{{2, 0.5f, 0, 0.1f}, {0, 1.5f, 0.3f, 0}, {0.2f, 0, 1, 1}, {3, -2, 4, 0.5f}}};
    const Matrix44 original = m;
    const float determinant = Matrix44::Determinant4x4(m);
    ASSERT_GT(std::fabs(determinant), 1e-3f);
    Matrix44::InverseWithDeterminant(&m, determinant);
    Matrix44 product;
    Multiply4(original, m, &product);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << ", " << c;
        }
    }
}

TEST(Matrix44Test, FullInverseOfASingularMatrixIsTheIdentity) {
    // An entity scaled to 0: every basis row is zero, the determinant is 0. Dividing by it
    // spread infinities and NaNs into every matrix built from the result.
    for (float determinant : {0.0f, 1e-8f, -1.1920929e-7f, NAN}) {
        const float position[3] = {1, 2, 3};
        const float angles[3] = {0.1f, 0.2f, 0.3f};
        Matrix44 m = Matrix44::Identity();
        Matrix44::FromTranslationRotationScale(&m, position, angles, 0.0f);
        Matrix44::InverseWithDeterminant(&m, determinant);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << determinant << ": " << r << ", " << c;
            }
        }
    }
}

}  // namespace

// An axis-angle rotation: angle 0 is the identity whatever the axis; a half turn about y flips x
// and z; the fourth lanes of the basis rows are kept.
TEST(Matrix44Test, FromAxisAngleRows)
{
    const float kPi = 3.14159265358979f;
    const struct {
        Vector3 axis;
        float angle;
        float rows[3][3];
        const char* why;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0.0f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "angle 0 about y"},
        {{0.6f, 0.0f, 0.8f}, 0.0f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "angle 0 about a slanted axis"},
        {{0.0f, 1.0f, 0.0f}, kPi, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, "a half turn about y"},
        {{0.0f, 0.0f, 1.0f}, kPi / 2, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, "a quarter turn about z"},
    };
    for (const auto& c : cases) {
        Matrix44 m;
        for (auto& row : m.m) {
            row[0] = row[1] = row[2] = 9.0f;
            row[3] = 7.0f;
        }
        Matrix44::FromAxisAngle(&m, c.axis, c.angle);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m.m[i][j], c.rows[i][j], 1e-6f) << c.why << " row " << i << " column " << j;
            }
            EXPECT_EQ(m.m[i][3], 7.0f) << c.why;
            EXPECT_EQ(m.m[3][i], 0.0f) << c.why;
        }
    }
}

TEST(Matrix44Test, RowLengthsAreTheAxisScalesWhateverTheRotationAndTranslation)
{
    Matrix44 m;
    const float position[3] = {10.0f, -4.0f, 7.0f};
    const float angles[3] = {0.3f, -1.1f, 2.0f};
    Matrix44::FromTranslationRotationScale(&m, position, angles, 2.5f);
    m.m[0][3] = 99.0f;  // fourth lanes are not part of a row's length
    Vector3 lengths;
    Matrix44::GetRowLengths(m, &lengths);
    EXPECT_NEAR(lengths.x, 2.5f, 1e-5f);
    EXPECT_NEAR(lengths.y, 2.5f, 1e-5f);
    EXPECT_NEAR(lengths.z, 2.5f, 1e-5f);

    const float scales[3] = {1.0f, 0.0f, -3.0f};
    Matrix44::FromScale(&m, scales);
    Matrix44::GetRowLengths(m, &lengths);
    EXPECT_FLOAT_EQ(lengths.x, 1.0f);
    EXPECT_FLOAT_EQ(lengths.y, 0.0f);
    EXPECT_FLOAT_EQ(lengths.z, 3.0f);  // a mirrored axis still has a positive length
}
