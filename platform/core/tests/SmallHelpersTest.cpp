#include "platform/core/SmallHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallHelpersTest, FillAndMinimum)
{
    int32_t values[4] = {9, 9, 9, 9};
    FillIntArray(values, 3, 1, -2, 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[3], 9);
    FillIntArray(values, 0);
    EXPECT_EQ(values[0], 1);

    const uint32_t a = 4;
    const uint32_t b = 4;
    const uint32_t c = 2;
    EXPECT_EQ(MinOf(&a, &b), &b) << "the second on a tie";
    EXPECT_EQ(MinOf(&c, &a), &c);
}

TEST(SmallHelpersTest, TransformPointIncludesTheTranslation)
{
    Matrix44 matrix = Matrix44::Identity();
    matrix.m[0][0] = 0.0f;  // a quarter turn about Y: x -> -z, z -> x
    matrix.m[0][2] = -1.0f;
    matrix.m[2][0] = 1.0f;
    matrix.m[2][2] = 0.0f;
    matrix.m[3][0] = 10.0f;
    matrix.m[3][1] = 20.0f;
    Vector3 out;
    TransformPoint(Vector3{1.0f, 2.0f, 3.0f}, matrix, &out);
    EXPECT_FLOAT_EQ(out.x, 13.0f);
    EXPECT_FLOAT_EQ(out.y, 22.0f);
    EXPECT_FLOAT_EQ(out.z, -1.0f);
}

TEST(SmallHelpersTest, FloatTests)
{
    EXPECT_TRUE(IsInRange(1.0f, 1.0f, 2.0f));
    EXPECT_FALSE(IsInRange(2.0f, 1.0f, 2.0f));
    EXPECT_TRUE(IsGreater(3.0f, 2.0f, 0.0f));
    EXPECT_FALSE(IsGreater(2.0f, 2.0f, 0.0f));
    EXPECT_TRUE(IsNotAbove(2.0f, 2.0f, 0.0f));
    EXPECT_FALSE(IsNotAbove(3.0f, 2.0f, 0.0f));
}

}  // namespace
