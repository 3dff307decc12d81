#include "platform/core/Bounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Matrix44.h"

namespace {

TEST(BoundsTest, BoxTransformedByAQuarterTurnOfYAndATranslation)
{
    BoundingBox box{{-1, -1, -1}, {1, 1, 1}};
    Matrix44 m = Matrix44::Identity();
    Matrix44::RotationY(&m, 0.78539816f);
    m.SetTranslation({5, 0, 0});
    box.Transform(m);
    const float r2 = std::sqrt(2.0f);
    EXPECT_NEAR(box.min.x, 5 - r2, 1e-5);
    EXPECT_NEAR(box.max.x, 5 + r2, 1e-5);
    EXPECT_NEAR(box.min.y, -1, 1e-6);
    EXPECT_NEAR(box.max.y, 1, 1e-6);
    EXPECT_NEAR(box.min.z, -r2, 1e-5);
    EXPECT_NEAR(box.max.z, r2, 1e-5);
}

TEST(BoundsTest, BoxMergeTakesTheOuterFaces)
{
    BoundingBox a{{0, 0, 0}, {1, 1, 1}};
    a.Merge({{-2, 0.5f, 0}, {0.5f, 3, 1}});
    EXPECT_EQ(a.min.x, -2);
    EXPECT_EQ(a.min.y, 0);
    EXPECT_EQ(a.max.y, 3);
    EXPECT_EQ(a.max.x, 1);
}

TEST(BoundsTest, SphereMerges)
{
    BoundingSphere big{{0, 0, 0}, 5};
    big.Merge({{1, 0, 0}, 1});
    EXPECT_EQ(big.radius, 5) << "a sphere inside leaves it unchanged";
    EXPECT_EQ(big.centre.x, 0);

    BoundingSphere small{{1, 0, 0}, 1};
    small.Merge({{0, 0, 0}, 5});
    EXPECT_EQ(small.radius, 5) << "inside the other: becomes the other";
    EXPECT_EQ(small.centre.x, 0);

    BoundingSphere a{{0, 0, 0}, 1};
    a.Merge({{2, 0, 0}, 1});
    EXPECT_NEAR(a.radius, 2, 1e-6);
    EXPECT_NEAR(a.centre.x, 1, 1e-6);
}

TEST(BoundsTest, SphereFromBox)
{
    BoundingSphere s;
    BoundingSphere::FromBox(&s, {{0, 0, 0}, {2, 2, 2}});
    EXPECT_NEAR(s.centre.x, 1, 1e-6);
    EXPECT_NEAR(s.radius, std::sqrt(3.0f), 1e-6);
}

}  // namespace
