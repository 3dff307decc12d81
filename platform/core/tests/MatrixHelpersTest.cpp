#include "platform/core/Matrix44.h"
#include "platform/core/MatrixHelpers.h"
#include "platform/core/OrientedBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Matrix44 Counting()
{
    Matrix44 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = static_cast<float>(1 + 4 * i + j);
    return m;
}

TEST(MatrixHelpersTest, TransposingTwiceGivesTheInputBack)
{
    const Matrix44 m = Counting();
    Matrix44 t;
    TransposeMatrix(&t, m);
    EXPECT_EQ(t.m[0][3], 13.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
    TransposeMatrix(&t, t);
    EXPECT_TRUE(MatrixNearlyEqual(t, m));
}

TEST(MatrixHelpersTest, AnAffineProductIgnoresTheStoredFourthColumn)
{
    const Matrix44 a = Counting();
    Matrix44 b = Matrix44::Identity();
    b.m[0][1] = 2.0f;
    b.m[3][0] = 5.0f;
    Matrix44 garbage = b;
    garbage.m[0][3] = 99.0f;
    garbage.m[1][3] = -7.0f;
    garbage.m[3][3] = 123.0f;
    Matrix44 clean, dirty, full;
    MultiplyMatrix4x4ByAffine(&clean, a, b);
    MultiplyMatrix4x4ByAffine(&dirty, a, garbage);
    MultiplyMatrix4x4(&full, a, b);
    EXPECT_TRUE(MatrixNearlyEqual(clean, dirty));
    EXPECT_TRUE(MatrixNearlyEqual(clean, full));
    EXPECT_EQ(clean.m[2][3], a.m[2][3]);
    // In place.
    Matrix44 inPlace = a;
    MultiplyMatrix4x4(&inPlace, inPlace, b);
    EXPECT_TRUE(MatrixNearlyEqual(inPlace, full));
}

TEST(MatrixHelpersTest, NearlyEqualAllowsOneEpsilonPerEntry)
{
    const Matrix44 a = Matrix44::Identity();
    Matrix44 b = a;
    b.m[2][1] = 1.1920929e-7f;
    EXPECT_TRUE(MatrixNearlyEqual(a, b));
    b.m[2][1] = 2.5e-7f;
    EXPECT_FALSE(MatrixNearlyEqual(a, b));
    b.m[2][1] = NAN;
    EXPECT_FALSE(MatrixNearlyEqual(a, b));
}

TEST(MatrixHelpersTest, ABoxTurned45DegreesSpansRootTwo)
{
    Matrix44 rotation;
    Matrix44::RotationY(&rotation, 0.78539816f);
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    rotation.m[0][3] = rotation.m[1][3] = rotation.m[2][3] = 0.0f;
    rotation.m[3][3] = 1.0f;
    const OrientedBox box = OrientedBox::FromTransformAndBounds(rotation, Vector3{-1, -1, -1}, Vector3{1, 1, 1});
    EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-6f);
    BoundingBox bounds;
    OrientedBoxToAabb(&bounds, box);
    EXPECT_NEAR(bounds.min.x, -1.4142135f, 1e-6f);
    EXPECT_NEAR(bounds.max.x, 1.4142135f, 1e-6f);
    EXPECT_NEAR(bounds.min.z, -1.4142135f, 1e-6f);
    EXPECT_NEAR(bounds.max.z, 1.4142135f, 1e-6f);
    EXPECT_NEAR(bounds.max.y, 1.0f, 1e-6f);
}

TEST(MatrixHelpersTest, FromTransformAndBoundsTakesScaleIntoTheExtents)
{
    Matrix44 m = Matrix44::Identity();
    m.m[0][0] = 2.0f;
    m.m[3][0] = 10.0f;
    const OrientedBox box = OrientedBox::FromTransformAndBounds(m, Vector3{0, 0, 0}, Vector3{2, 4, 6});
    EXPECT_FLOAT_EQ(box.centre.x, 12.0f);
    EXPECT_FLOAT_EQ(box.centre.y, 2.0f);
    EXPECT_FLOAT_EQ(box.halfExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(box.halfExtents.z, 3.0f);
    EXPECT_FLOAT_EQ(box.axes[0].x, 1.0f);
}

TEST(MatrixHelpersTest, TransformingAFrustumMovesItsPlanesAndCorners)
{
    Frustum in;
    // The plane x = 1 (normal (1, 0, 0), d = -1) and a corner at (1, 2, 3).
    for (Frustum::Plane& plane : in.planes)
        plane = Frustum::Plane{Vector3{1, 0, 0}, -1.0f};
    for (Vector3& corner : in.corners)
        corner = Vector3{1, 2, 3};
    Matrix44 m;
    Matrix44::RotationY(&m, 1.5707964f);  // x turns to -z... and z to x
    m.m[3][0] = 5.0f;
    m.m[3][1] = 0.0f;
    m.m[3][2] = 0.0f;
    Frustum out;
    TransformFrustum(&out, in, m);
    // The point (1, 0, 0) goes to (5, 0, -1): the plane is z = -1 with normal (0, 0, -1).
    EXPECT_NEAR(out.planes[3].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(out.planes[3].normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.planes[3].d, -1.0f, 1e-6f);
    EXPECT_NEAR(out.corners[5].x, 5.0f + 3.0f, 1e-5f);
    EXPECT_NEAR(out.corners[5].z, -1.0f, 1e-5f);
}

}  // namespace
