#include "host/kit/kit_query.h"
#include "host/kit/kit_shape.h"
#include "physics/MoverShapeGeometry.h"
#include "physics/PhysicsGeometry.h"
#include "physics/ShapeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A contact on a level triangle or quad at height y (normal up), or a wall facing -x at x.
MoverContact FloorContact(float y, float half = 2.0f, bool quad = false)
{
    MoverContact c;
    c.feature.kind = HitFeatureKind::Mesh;
    c.feature.vertexCount = quad ? 4 : 3;
    c.feature.vertices[0] = kit::Vec4(-half, y, -half, 1);
    c.feature.vertices[1] = kit::Vec4(-half, y, half, 1);
    c.feature.vertices[2] = kit::Vec4(half, y, half, 1);
    c.feature.vertices[3] = kit::Vec4(half, y, -half, 1);
    if (!quad)
        c.feature.vertices[2] = kit::Vec4(half * 2, y, -half, 1);
    c.feature.normal = kit::Vec4(0, 1, 0, 0);
    c.normal = kit::Vec4(0, 1, 0, 0);
    c.point = kit::Vec4(0, y, 0, 1);
    return c;
}

MoverContact WallContact(float x)
{
    MoverContact c;
    c.feature.kind = HitFeatureKind::Box;
    c.feature.vertexCount = 4;
    c.feature.vertices[0] = kit::Vec4(x, -1, -2, 1);
    c.feature.vertices[1] = kit::Vec4(x, 3, -2, 1);
    c.feature.vertices[2] = kit::Vec4(x, 3, 2, 1);
    c.feature.vertices[3] = kit::Vec4(x, -1, 2, 1);
    c.feature.normal = kit::Vec4(-1, 0, 0, 0);
    c.normal = kit::Vec4(-1, 0, 0, 0);
    c.point = kit::Vec4(x, 1, 0, 1);
    return c;
}

MoverShapeGeometry Capsule(kit::Vec4 centre, float radius = 0.3f, float halfHeight = 0.6f)
{
    MoverShapeGeometry g;
    g.SetParams(MoverShapeParams{MoverShapeParams::kCapsule, radius, halfHeight, 0.01f, 16});
    g.centre = centre;
    return g;
}

}  // namespace

TEST(MoverShapeGeometry, ACoreThroughATriangleIsMinusTheRadiusAway)
{
    const MoverShapeGeometry g = Capsule(kit::Vec4(0.2f, 0.0f, 0.1f, 1));
    MoverClosestPoints closest;
    ASSERT_TRUE(g.ClosestToFeature(FloorContact(0.1f), &closest));
    EXPECT_NEAR(closest.separation, -0.3f, 1e-4f);
    EXPECT_NEAR(closest.point.y, 0.1f, 1e-4f);
}

TEST(MoverShapeGeometry, SeparationsOfTheCapsuleAgainstFloorsAndWalls)
{
    struct Case {
        kit::Vec4 centre;
        bool wall;
        float expected;
    };
    const Case cases[] = {
        {kit::Vec4(0, 1.0f, 0, 1), false, 0.1f},    // bottom sphere 0.1 above the floor
        {kit::Vec4(0, 0.85f, 0, 1), false, -0.05f},  // 0.05 into it
        {kit::Vec4(0.5f, 0.9f, 0, 1), true, 0.2f},   // level with the wall: horizontal gap minus radius
        {kit::Vec4(0.75f, 0.9f, 0, 1), true, -0.05f},
    };
    for (const Case& c : cases) {
        const MoverShapeGeometry g = Capsule(c.centre);
        MoverClosestPoints closest;
        ASSERT_TRUE(g.ClosestToFeature(c.wall ? WallContact(1.0f) : FloorContact(0.0f), &closest));
        EXPECT_NEAR(closest.separation, c.expected, 1e-4f) << c.centre.x << " " << c.centre.y;
        if (c.wall)
            EXPECT_NEAR(closest.normal.x, -1.0f, 1e-4f);
        else
            EXPECT_NEAR(closest.normal.y, 1.0f, 1e-4f);
    }
}

TEST(MoverShapeGeometry, ClampToSegmentIsLevelBesideTheCoreAndToTheEndsBeyondIt)
{
    const CapsuleCore core(0.6f, 0.3f, kit::Vec4(0, 1, 0, 1));
    const kit::Vec4 beside = core.ClampToSegment(kit::Vec4(2, 1.3f, 0, 1));
    EXPECT_FLOAT_EQ(beside.x, -2.0f);
    EXPECT_FLOAT_EQ(beside.y, 0.0f);
    const kit::Vec4 below = core.ClampToSegment(kit::Vec4(0, 0, 0, 1));
    EXPECT_NEAR(below.y, 0.4f, 1e-6f);
    const kit::Vec4 above = core.ClampToSegment(kit::Vec4(0, 2, 0, 1));
    EXPECT_NEAR(above.y, -0.4f, 1e-6f);
}

TEST(MoverShapeGeometry, CylinderNeedsItsHullVertices)
{
    MoverShapeGeometry g;
    g.SetParams(MoverShapeParams{MoverShapeParams::kCylinder, 0.4f, 0.9f, 0.01f, 16});
    g.centre = kit::Vec4(0, 1.0f, 0, 1);
    MoverClosestPoints closest;
    EXPECT_FALSE(g.ClosestToFeature(FloorContact(0.0f), &closest));
    kit::ShapeRef shape = kit::ShapeRef::Adopt(ShapeBuilder::CreateMoverShape(
        MoverShapeParams{MoverShapeParams::kCylinder, 0.4f, 0.9f, 0.01f, 16}, 0, 0.0f));
    ASSERT_TRUE(shape);
    const std::vector<kit::Vec4>& hull = shape->HullVertices();
    ASSERT_FALSE(hull.empty());
    g.hull = HullVertexList{hull.data(), static_cast<int32_t>(hull.size())};
    ASSERT_TRUE(g.ClosestToFeature(FloorContact(0.0f), &closest));
    EXPECT_NEAR(closest.separation, 0.1f, 1e-3f);
    EXPECT_NEAR(closest.normal.y, 1.0f, 1e-3f);
    MoverShapeGeometry other = g;
    other.kind = 5;
    EXPECT_FALSE(other.ClosestToFeature(FloorContact(0.0f), &closest));
}

TEST(MoverShapeGeometry, StepDirectionCrossesTheEdgeAndFailsForAParallelNormal)
{
    MoverShapeGeometry g = Capsule(kit::Vec4());
    MoverContact support = FloorContact(0.0f);
    support.shapeCentre = kit::Vec4(0, 0.9f, 0, 1);
    kit::Vec4 direction;
    // The wall's closest normal (-x) crossed with up: the direction across its edge faces the wall's normal.
    ASSERT_TRUE(g.StepDirection(support, WallContact(1.0f), &direction));
    EXPECT_NEAR(direction.x, -1.0f, 1e-4f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-6f);
    // A second floor: its closest normal is the support's.
    EXPECT_FALSE(g.StepDirection(support, FloorContact(-0.2f), &direction));
}

TEST(MoverShapeGeometry, PlanesOfAContact)
{
    MoverShapeGeometry g = Capsule(kit::Vec4(0, 1.0f, 0, 1));
    MoverContact floor = FloorContact(0.0f);
    floor.body = 42;
    MoverPlane plane;
    g.ContactPlane(floor, &plane);
    EXPECT_NEAR(plane.normal.w, 0.1f - 0.01f, 1e-4f);
    EXPECT_EQ(plane.body, 42);
    g.SupportPlaneBelow(floor, &plane);
    EXPECT_NEAR(plane.point.y, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(plane.normal.y, 1.0f);
    // Moving along +x over a floor tilted up along +x: the plane tilts with the motion.
    MoverContact slope = floor;
    slope.normal = kit::Vec4(-0.5f, 0.8660254f, 0, 0);
    g.SupportPlaneAlongVelocity(kit::Vec4(2, 0, 0, 0), slope, &plane);
    EXPECT_NEAR(plane.normal.x, -0.5f, 1e-4f);
    EXPECT_NEAR(plane.normal.y, 0.8660254f, 1e-4f);
    g.SupportPlaneAlongVelocity(kit::Vec4(), slope, &plane);
    EXPECT_FLOAT_EQ(plane.normal.y, 1.0f);
}

TEST(MoverContactEdges, EdgesOfTrianglesAndQuadsOnly)
{
    MoverContact c = FloorContact(0.0f);
    kit::Vec4 a;
    kit::Vec4 b;
    ASSERT_TRUE(c.GetEdge(2, &a, &b));
    EXPECT_FLOAT_EQ(b.x, c.feature.vertices[0].x);
    EXPECT_FALSE(c.GetEdge(3, &a, &b));
    c.feature.vertexCount = 2;
    EXPECT_FALSE(c.GetEdge(0, &a, &b));
    c.feature.vertexCount = 4;
    EXPECT_TRUE(c.GetEdge(3, &a, &b));
}

TEST(MoverContactEdges, LineCrossesEitherTriangleOfAQuad)
{
    const MoverContact quad = FloorContact(0.0f, 1.0f, true);
    // (0.5, -0.5) lies in the quad's second triangle (0, 2, 3) only.
    EXPECT_TRUE(quad.LineCrossesFeature(MakeSegment(kit::Vec4(0.5f, 1, -0.5f, 1), kit::Vec4(0.5f, -1, -0.5f, 1))));
    EXPECT_FALSE(quad.LineCrossesFeature(MakeSegment(kit::Vec4(1.5f, 1, 0, 1), kit::Vec4(1.5f, -1, 0, 1))));
    EXPECT_FALSE(quad.LineCrossesFeature(MakeSegment(kit::Vec4(0, 1, 0, 1), kit::Vec4(0, 1, 0, 1))));
}

TEST(KitPointSetsClosest, HullsOfPointSetsApartAndOverlapping)
{
    const kit::Vec4 a[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    kit::Vec4 b[4] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    kit::Vec4 onA;
    kit::Vec4 onB;
    kit::Vec4 normal;
    float distance = 0.0f;
    ASSERT_TRUE(kit::ConvexConvexClosest(a, 4, b, 4, &onA, &onB, &distance, &normal));
    EXPECT_NEAR(distance, 2.0f, 1e-4f);
    EXPECT_NEAR(normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(onB.z, 2.0f, 1e-4f);
    EXPECT_FALSE(kit::ConvexConvexClosest(a, 0, b, 4, &onA, &onB, &distance));
    b[0].x = NAN;
    EXPECT_FALSE(kit::ConvexConvexClosest(a, 4, b, 4, &onA, &onB, &distance));
}
