#include "physics/MoverContact.h"
#include "physics/PhysicsGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectSameRotation(kit::Quat a, kit::Quat b, float tolerance)
{
    // q and -q are one rotation.
    EXPECT_NEAR(std::fabs(a.Dot(b)), 1.0f, tolerance);
}

TEST(PhysicsGeometry, EulerToQuaternionTurnsAboutXThenYThenZ)
{
    const kit::Quat q = EulerToQuaternion({0.3f, 0.7f, -0.4f});
    EXPECT_NEAR(q.x, 0.204938f, 2e-5f);
    EXPECT_NEAR(q.y, 0.3044f, 2e-5f);
    EXPECT_NEAR(q.z, -0.23475f, 2e-5f);
    EXPECT_NEAR(q.w, 0.90013f, 2e-5f);
}

TEST(PhysicsGeometry, EulerRotationRowsMatchTheSceneNodeConvention)
{
    const Vector3 angles{0.3f, -1.1f, 2.0f};
    Matrix44 ours, nodes;
    MakeEulerRotation(angles, &ours);
    const float raw[3] = {angles.x, angles.y, angles.z};
    Matrix44::FromEulerAngles(&nodes, raw);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ours.m[r][c], nodes.m[r][c], 1e-5f) << r << "," << c;
}

TEST(PhysicsGeometry, MatrixToEulerGivesTheAnglesBackAndHandlesThePole)
{
    struct Case {
        Vector3 angles;
    } cases[] = {{{0.3f, 0.7f, -0.4f}}, {{1.5657963f, 0.2f, -0.3f}}, {{-0.2f, 1.2f, 2.5f}}, {{0.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        Matrix44 m;
        MakeEulerRotation(c.angles, &m);
        const Vector3 back = MatrixToEuler(m, kPhysicsEpsilon);
        ExpectSameRotation(EulerToQuaternion(back), EulerToQuaternion(c.angles), 1e-5f);
    }
    Matrix44 m;
    MakeEulerRotation({0.3f, 0.7f, -0.4f}, &m);
    const Vector3 back = MatrixToEuler(m, kPhysicsEpsilon);
    EXPECT_NEAR(back.x, 0.3f, 1e-5f);
    EXPECT_NEAR(back.y, 0.7f, 1e-5f);
    EXPECT_NEAR(back.z, -0.4f, 1e-5f);
}

TEST(PhysicsGeometry, LookRotationTurnsForwardOntoTheDirection)
{
    const kit::Vec4 directions[] = {{1, 0, 0}, {0.3f, -0.5f, 0.8f}, {0, 0, -1}, {0, 1, 0}};
    for (kit::Vec4 d : directions) {
        Matrix44 m;
        LookRotation(d, kPhysicsEpsilon, &m);
        const kit::Vec4 forward = TransformDirection(m, {0, 0, 1});
        const kit::Vec4 unit = d.Normalized3();
        // The rotation's image of +Z points the same way as the direction.
        EXPECT_NEAR(forward.Dot3(unit), 1.0f, 1e-5f);
    }
}

TEST(PhysicsGeometry, SegmentsAreValidFromTheDegenerateLengthOn)
{
    EXPECT_TRUE(MakeSegment({0, 0, 0}, {3e-6f, 0, 0}).valid);
    const Segment tooShort = MakeSegment({0, 0, 0}, {2.9e-6f, 0, 0});
    EXPECT_FALSE(tooShort.valid);
    EXPECT_EQ(tooShort.end.x, 0.0f);
}

TEST(PhysicsGeometry, SegmentClosestPointsRefusesNearlyParallelLines)
{
    SegmentClosestResult r;
    // Two lines with k^2 = 0.9999975 (k = 0.99999875).
    const float k = std::sqrt(0.9999975f);
    const float side = std::sqrt(1.0f - k * k);
    EXPECT_FALSE(SegmentClosestPoints(MakeSegment({0, 0, 0}, {1, 0, 0}), MakeSegment({0, 1, 0}, {k, 1 + side, 0}), &r));

    ASSERT_TRUE(SegmentClosestPoints(MakeSegment({-1, 0, 0}, {1, 0, 0}), MakeSegment({0, 2, -1}, {0, 2, 3}), &r));
    EXPECT_NEAR(r.s, 1.0f, 1e-6f);
    EXPECT_NEAR(r.t, 1.0f, 1e-6f);
    EXPECT_NEAR(r.distance, 2.0f, 1e-6f);
    EXPECT_NEAR(r.fractionB, 0.25f, 1e-6f);
    // A clamped end: the second segment lies beyond the first's end.
    ASSERT_TRUE(SegmentClosestPoints(MakeSegment({-1, 0, 0}, {1, 0, 0}), MakeSegment({3, 1, -1}, {3, 1, 1}), &r));
    EXPECT_NEAR(r.clampedA.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.distance, std::sqrt(5.0f), 1e-5f);
}

TEST(PhysicsGeometry, TrianglesLinesAndPoints)
{
    kit::Vec4 n;
    ASSERT_TRUE(TriangleNormal({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, &n));
    EXPECT_NEAR(n.y, -1.0f, 1e-6f);
    EXPECT_FALSE(TriangleNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, &n));
    const Segment down = MakeSegment({0.2f, 5, 0.2f}, {0.2f, -5, 0.2f});
    EXPECT_TRUE(LineThroughTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, down));
    EXPECT_FALSE(LineThroughTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, MakeSegment({2, 5, 2}, {2, -5, 2})));
    EXPECT_FALSE(LineThroughTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Segment{}));
    float d = 0.0f;
    ASSERT_TRUE(PointLineDistance({3, 4, 0}, MakeSegment({0, 0, 0}, {1, 0, 0}), &d));
    EXPECT_NEAR(d, 4.0f, 1e-6f);
    kit::Vec4 p;
    EXPECT_FALSE(MoveTowards({1, 2, 3}, {1, 2, 3}, 5.0f, &p));
    EXPECT_EQ(p.w, 1.0f);
    ASSERT_TRUE(MoveTowards({0, 0, 0}, {0, 10, 0}, 2.0f, &p));
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    ASSERT_TRUE(HorizontalDirection({3, 7, 4}, &p));
    EXPECT_NEAR(p.x, 0.6f, 1e-6f);
    EXPECT_FALSE(HorizontalDirection({0, 7, 0}, &p));
}

TEST(PhysicsGeometry, DampedSpringStepsInPiecesOfAHundredth)
{
    kit::Vec4 position, velocity;
    const kit::Vec4 target(1, 0, 0);
    DampedSpringStep(0.025f, target, &position, &velocity, 2.0f);
    // The same by hand: 0.01, 0.01 and 0.005 s, velocity first.
    const float omega = 2.0f * 3.14159265f * 2.0f;
    float p = 0.0f, v = 0.0f;
    for (float h : {0.01f, 0.01f, 0.005f}) {
        v += (omega * omega * (1.0f - p) - 2.0f * 1.2f * omega * v) * h;
        p += v * h;
    }
    EXPECT_NEAR(position.x, p, 1e-6f);
    EXPECT_NEAR(velocity.x, v, 1e-5f);
}

TEST(PhysicsGeometry, TransformsBetweenNodeSpaceAndPhysicsSpace)
{
    Matrix44 m;
    TransformInNodeSpace(nullptr, {1, 2, 3}, {0, 0, 0}, &m);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    Matrix44 r;
    ASSERT_TRUE(RelativeTransform(nullptr, {5, 5, 5}, {0, 0.5f, 0}, nullptr, {1, 2, 3}, {0, 0.5f, 0}, &r));
    const kit::Vec4 origin = TransformPoint(r, {0, 0, 0});
    // (4, 3, 2) rotated back by -0.5 about Y.
    EXPECT_NEAR(origin.y, 3.0f, 1e-5f);
    EXPECT_NEAR(origin.Length3(), std::sqrt(29.0f), 1e-5f);
}

MoverContact Feature(std::initializer_list<kit::Vec4> vertices)
{
    MoverContact c;
    for (kit::Vec4 v : vertices)
        c.feature.vertices[c.feature.vertexCount++] = v;
    c.feature.normal = {0, 1, 0};
    return c;
}

TEST(PhysicsGeometry, MoverFeatureComparisons)
{
    const MoverContact quad = Feature({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    EXPECT_TRUE(SameFeature(Feature({{0.002f, 0, 0}, {1, 0, 1.002f}, {0, 0, 1}}), quad));
    EXPECT_FALSE(SameFeature(Feature({{0.004f, 0, 0}, {1, 0, 1}, {0, 0, 1}}), quad));
    EXPECT_TRUE(SameFeature(quad, quad));
    EXPECT_TRUE(SameFeaturePlane(quad, Feature({{5, 0.001f, 5}, {6, 0, 5}, {6, 0, 6}})));
    EXPECT_FALSE(SameFeaturePlane(quad, Feature({{5, 0.01f, 5}, {6, 0, 5}, {6, 0, 6}})));

    MoverContact slope = quad;
    slope.normal = {0, 1, 0};
    slope.feature.normal = {0, 0.8660254f, 0.5f};  // 30 degrees
    EXPECT_TRUE(IsWalkableEdge(slope, 45.0f));
    EXPECT_FALSE(IsWalkableEdge(slope, 30.0f));
    slope.normal = slope.feature.normal;
    EXPECT_FALSE(IsWalkableEdge(slope, 45.0f));

    MoverContact at = quad;
    at.point = {1.005f, 0, 1};
    int32_t index = -1;
    kit::Vec4 vertex;
    ASSERT_TRUE(FindVertexAtContact(at, &index, &vertex));
    EXPECT_EQ(index, 2);
    at.normal = {0, 1, 0};
    MoverContact near = at;
    near.shapeCentre = {0.02f, 0, 0};
    EXPECT_TRUE(SameSupport(at, near, 0.99f));
    near.shapeCentre = {0.04f, 0, 0};
    EXPECT_FALSE(SameSupport(at, near, 0.99f));
}

}  // namespace
