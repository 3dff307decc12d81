#include "gpu/numerics/AffineMatrixProduct.h"

#include "platform/core/Matrix44.h"

#include <gtest/gtest.h>

namespace {

Matrix44 Counting(float start)
{
    Matrix44 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = start + static_cast<float>(i * 4 + j);
    return m;
}

TEST(AffineMatrixProductTest, AnIdentityFirstFactorReturnsTheSecond)
{
    const Matrix44 b = Counting(1.0f);
    Matrix44 d = Counting(-100.0f);
    MultiplyAffineMatrix(&d, Matrix44::Identity(), b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(d.m[i][j], b.m[i][j]) << i << j;
}

TEST(AffineMatrixProductTest, ATranslationMovesOnlyTheTranslationRow)
{
    Matrix44 a = Matrix44::Identity();
    a.m[3][0] = 2.0f;
    a.m[3][1] = -1.0f;
    a.m[3][2] = 0.5f;
    // The fourth column of a is not read: junk there changes nothing.
    a.m[0][3] = a.m[1][3] = a.m[2][3] = a.m[3][3] = 77.0f;
    const Matrix44 b = Counting(1.0f);
    Matrix44 d;
    MultiplyAffineMatrix(&d, a, b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(d.m[i][j], b.m[i][j]);
    for (int j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(d.m[3][j], 2.0f * b.m[0][j] - b.m[1][j] + 0.5f * b.m[2][j] + b.m[3][j]) << j;
}

}  // namespace
