#include "host/kit/kit_shape.h"
#include "physics/ProceduralShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(WallShapes, ColumnsRowsAndTrianglesOfAPlainWall)
{
    const float points[] = {0, 0, 0, 250, 0, 0};
    WallGeometry g;
    ASSERT_TRUE(BuildWallGeometry(0, 2, points, 40.0f, 10.0f, &g));
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.vertices.size(), 8u);
    EXPECT_EQ(g.TriangleCount(), 12);
    EXPECT_NEAR(g.vertices[2].x, 250.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(g.vertices[4].x, 500.0f / 3.0f, 1e-3f);
    EXPECT_EQ(g.vertices[0].y, -10.0f);
    EXPECT_EQ(g.vertices[1].y, 40.0f);
    EXPECT_EQ(g.triangles[3], 0xFFFF);
    // Front face first: (a, a + 1, b + 1).
    EXPECT_EQ(g.triangles[0], 0);
    EXPECT_EQ(g.triangles[1], 1);
    EXPECT_EQ(g.triangles[2], 3);

    ASSERT_TRUE(BuildWallGeometry(1, 2, points, 150.0f, 0.0f, &g));
    EXPECT_EQ(g.vertices.size(), 12u);
    EXPECT_EQ(g.vertices[0].y, 0.0f);
    EXPECT_EQ(g.vertices[1].y, 75.0f);
    EXPECT_EQ(g.vertices[2].y, 150.0f);
    EXPECT_EQ(g.TriangleCount(), 2 * 2 * 3);

    const float same[] = {5, 1, 5, 5, 1, 5};
    ASSERT_TRUE(BuildWallGeometry(0, 2, same, 10.0f, 0.0f, &g));
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.TriangleCount(), 0);
}

TEST(WallShapes, BadWallsGiveNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[] = {0, 0, 0, 250, 0, 0};
    const float bad[] = {0, 0, 0, nan, 0, 0};
    const float huge[] = {0, 0, 0, 1e9f, 0, 0};
    const float far[] = {0, 0, 0, 6553700.0f, 0, 0};
    WallGeometry g;
    EXPECT_FALSE(BuildWallGeometry(0, 1, points, 1, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, nullptr, 1, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, bad, 1, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, points, nan, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, huge, 1, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, far, 1, 1, &g));
    EXPECT_FALSE(BuildWallGeometry(0, 2, points, 7e6f, 0, &g));  // 70,000 rows
    // A face mode above 2 would leave the triangles unwritten.
    EXPECT_FALSE(BuildWallGeometry(3, 2, points, 10, 0, &g));
    EXPECT_EQ(CreateWallShape(3, 2, points, 10, 0, 0), nullptr);
    const float ranges[] = {0, 10, 0, 10};
    EXPECT_FALSE(BuildRangedWallGeometry(3, 2, points, ranges, &g));
    EXPECT_FALSE(BuildRangedWallGeometry(0, 2, points, nullptr, &g));
    const float badRanges[] = {0, nan, 0, 10};
    EXPECT_FALSE(BuildRangedWallGeometry(0, 2, points, badRanges, &g));
    kit::ShapeRef wall = kit::ShapeRef::Adopt(CreateWallShape(2, 2, points, 10, 0, 77));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->UserData(), 77u);
}

TEST(WallShapes, RangedWallsStartAColumnWhereTheRowCountChanges)
{
    // Equal rows and one column per segment: the plain wall's cells.
    const float points[] = {0, 0, 0, 50, 0, 0, 100, 0, 0};
    const float ranges[] = {0, 50, 0, 60, 0, 70};
    WallGeometry g;
    ASSERT_TRUE(BuildRangedWallGeometry(0, 3, points, ranges, &g));
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.vertices.size(), 6u);
    EXPECT_EQ(g.TriangleCount(), 4 * 2);
    EXPECT_EQ(g.vertices[3].y, 60.0f);  // column 1 over point 1's range
    EXPECT_EQ(g.vertices[5].y, 70.0f);

    // The second segment needs 3 rows: it starts its own column of 4 vertices at point 1.
    const float tall[] = {0, 50, 0, 60, -100, 150};
    ASSERT_TRUE(BuildRangedWallGeometry(1, 3, points, tall, &g));
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.vertices.size(), 2u + 2u + 4u + 4u);
    EXPECT_EQ(g.TriangleCount(), 2 * (1 + 3));
    // Every index lies within the vertices, and every triangle joins columns of one count.
    for (size_t i = 0; i < g.triangles.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(g.triangles[i + k], static_cast<int32_t>(g.vertices.size()));
    EXPECT_EQ(g.vertices[4].x, 50.0f);
    EXPECT_EQ(g.vertices[4].y, 0.0f);
    EXPECT_EQ(g.vertices[7].y, 60.0f);
    EXPECT_EQ(g.vertices[8].x, 100.0f);
    EXPECT_EQ(g.vertices[8].y, -100.0f);
    EXPECT_EQ(g.vertices[11].y, 150.0f);
}

TEST(ConvexShapes, CylinderSegmentsAndSectorAngles)
{
    kit::ShapeRef prism = kit::ShapeRef::Adopt(CreateCylinderShape(1.0f, 1.0f, 0.0f, 3, 5, 0.0f));
    ASSERT_TRUE(prism);
    EXPECT_EQ(prism->HullVertices().size(), 6u);
    EXPECT_EQ(prism->UserData(), 5u);
    EXPECT_EQ(CreateCylinderShape(1.0f, 1.0f, 0.0f, 128, 5, 0.0f), nullptr);
    EXPECT_EQ(CreateCylinderShape(1.0f, 1.0f, 0.0f, 2, 5, 0.0f), nullptr);
    kit::ShapeRef round = kit::ShapeRef::Adopt(CreateCylinderShape(1.0f, 1.0f, 0.0f, 127, 5, 0.0f));
    ASSERT_TRUE(round);
    EXPECT_EQ(CreateCylinderShape(2.9e-6f, 1.0f, 0.0f, 16, 5, 0.0f), nullptr);
    // The offset raises both rings (the kit's bounds add its small collision margin).
    constexpr float kMargin = 0.05f;
    kit::ShapeRef raised = kit::ShapeRef::Adopt(CreateCylinderShape(1.0f, 1.0f, 0.0f, 8, 5, 2.0f));
    const kit::ShapeBounds b = raised->Bounds(kit::QsTransform::Identity());
    EXPECT_NEAR(b.min.y, 1.0f, kMargin);
    EXPECT_NEAR(b.max.y, 3.0f, kMargin);

    kit::ShapeRef whole = kit::ShapeRef::Adopt(CreateSectorShape(2.0f, 1.0f, 360.0f, 8));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->ChildCount(), 2);
    EXPECT_EQ(whole->UserData(), 8u);
    EXPECT_EQ(whole->Child(1)->UserData(), 8u);
    EXPECT_EQ(CreateSectorShape(2.0f, 1.0f, 0.0f, 8), nullptr);
    EXPECT_EQ(CreateSectorShape(2.0f, 1.0f, 361.0f, 8), nullptr);
    kit::ShapeRef thin = kit::ShapeRef::Adopt(CreateSectorShape(2.9802322e-6f, 1.0f, 90.0f, 8));
    EXPECT_TRUE(thin);
    EXPECT_EQ(CreateSectorShape(2.9e-6f, 1.0f, 90.0f, 8), nullptr);
    // A quarter sector reaches from -45 to +45 degrees about +Z.
    kit::ShapeRef quarter = kit::ShapeRef::Adopt(CreateSectorShape(2.0f, 1.0f, 90.0f, 8));
    const kit::ShapeBounds q = quarter->Bounds(kit::QsTransform::Identity());
    EXPECT_NEAR(q.max.z, 2.0f, kMargin);
    EXPECT_NEAR(q.max.x, 2.0f * std::sin(3.1415927f / 4.0f), kMargin);
    EXPECT_NEAR(q.min.x, -2.0f * std::sin(3.1415927f / 4.0f), kMargin);
    EXPECT_NEAR(q.min.z, 0.0f, kMargin);
}

}  // namespace
