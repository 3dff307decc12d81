#include "host/kit/kit_world.h"
#include "physics/HitFeature.h"
#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Box faces of a bare shape; the world tests below place bodies in a kit world of their own.
class HitFeatureTest : public ::testing::Test {
protected:
    kit::Vec4 P(float x, float y, float z) { return kit::Vec4(x, y, z, 1.0f); }
};

TEST_F(HitFeatureTest, BoxFacesByBand)
{
    PhysicsTestModule module;
    kit::Shape* box = kit::MakeBox(kit::Vec4(1, 1, 1));
    const kit::QsTransform at = kit::QsTransform::Identity();
    struct Case {
        kit::Vec4 point;
        int faces[3];
    };
    const Case cases[] = {
        {P(0, 1, 0), {2, -1, -1}},         // the middle of the top face
        {P(1, 1, 0), {0, 2, -1}},          // the edge of +x and +y
        {P(0, 0.99f, 0), {2, -1, -1}},     // 0.01 inside still counts
        {P(0, 1.05f, 0), {2, -1, -1}},     // in no band: the nearest face alone
        {P(0.5f, 1.01f, 0.98f), {4, -1, -1}},  // 0.01 outside the top, 0.02 inside +z: only +z
    };
    for (const Case& c : cases) {
        BoxFaceList faces;
        ASSERT_TRUE(FindBoxFacesOfShape(*box, at, c.point, faces));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(faces[i], c.faces[i]) << c.point.x << " " << c.point.y << " " << c.point.z << " slot " << i;
    }
    kit::Shape* sphere = kit::MakeSphere(1.0f);
    BoxFaceList faces;
    EXPECT_FALSE(FindBoxFacesOfShape(*sphere, at, P(0, 1, 0), faces));
    EXPECT_EQ(faces[0], -1);
    sphere->RemoveReference();
    box->RemoveReference();
}

}  // namespace

namespace {

class HitFeatureWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::WorldDesc desc;
        desc.bodyCapacity = 16;
        desc.motionCapacity = 16;
        world = kit::World::Create(desc);
        ASSERT_NE(world, nullptr);
    }
    int64_t Add(kit::Shape* shape, float x, float y, float z)
    {
        kit::BodyDesc d;
        d.shape = shape;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        const int64_t body = world->GetWriter().CreateBody(d, true);
        shape->RemoveReference();
        return body;
    }

    PhysicsTestModule module;
    std::unique_ptr<kit::World> world;
};

}  // namespace

namespace {

bool Near(kit::Vec4 a, kit::Vec4 b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST_F(HitFeatureWorldTest, SphereGivesATangentQuad)
{
    const int64_t body = Add(kit::MakeSphere(2.0f), 0, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 2, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Sphere);
    EXPECT_EQ(f.vertexCount, 4);
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0, 2, 0, 1)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.vertices[i].y, 2.0f, 1e-4f);
        const kit::Vec4 next = f.vertices[(i + 1) % 4];
        const kit::Vec4 side(next.x - f.vertices[i].x, next.y - f.vertices[i].y, next.z - f.vertices[i].z, 0);
        EXPECT_NEAR(side.Length3(), 4.0f, 1e-4f);
    }
    // The centre of the sphere itself has no direction.
    EXPECT_FALSE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 0, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.vertexCount, 0);
}

TEST_F(HitFeatureWorldTest, BoxHitPicksTheFaceTheNormalFaces)
{
    const int64_t body = Add(kit::MakeBox(kit::Vec4(1, 1, 1)), 5, 0, 0);
    HitFeatureContext context(world.get());
    BoxFaceList faces;
    ASSERT_TRUE(context.FindBoxFaces(body, kit::Vec4(6, 1, 0, 1), faces));
    EXPECT_EQ(faces[0], 0);
    EXPECT_EQ(faces[1], 2);
    HitFeature f;
    // On the edge: the face whose plane faces the hit normal.
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(6, 1, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Box);
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(5, 1, 0, 1)));
    ASSERT_TRUE(context.GetBoxFace(body, 1, &f));
    EXPECT_TRUE(Near(f.normal, kit::Vec4(-1, 0, 0, 0)));
    EXPECT_FALSE(context.GetBoxFace(body, 6, &f));
}

TEST_F(HitFeatureWorldTest, CompoundChildrenCarryTheirShape)
{
    kit::Shape* child = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
    kit::CompoundInstance instances[2];
    instances[0].shape = child;
    instances[1].shape = child;
    instances[1].transform.translation = kit::Vec4(0, 3, 0, 0);
    const int64_t body = Add(kit::MakeCompound(instances, 2), 0, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, 1 << 24, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::CompoundPrimitive);
    EXPECT_NE(f.childShape, nullptr);
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0, 3.5f, 0, 1)));
    EXPECT_FALSE(context.GetHitFeature(body, 7 << 24, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_FALSE(context.GetHitFeature(body + 1, kit::kInvalidShapeKey, kit::Vec4(0, 3.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    child->RemoveReference();
}

}  // namespace

namespace {

// A 4 x 4 grid sloping up along x by 0.5 a column.
class SlopeHeights final : public kit::HeightSource {
public:
    int Columns() const override { return 4; }
    int Rows() const override { return 4; }
    float Height(int column, int) const override { return 0.5f * static_cast<float>(column); }
    float MinHeight() const override { return 0.0f; }
    float MaxHeight() const override { return 1.5f; }
};

float SideLength(const HitFeature& f, int i)
{
    const kit::Vec4 next = f.vertices[(i + 1) % f.vertexCount];
    return kit::Vec4(next.x - f.vertices[i].x, next.y - f.vertices[i].y, next.z - f.vertices[i].z, 0).Length3();
}

TEST_F(HitFeatureWorldTest, CapsuleSideGivesAnAxisLongRectangleAndCapsASquare)
{
    // Segment from y -1 to 1, radius 0.5, placed at (0, 10, 0).
    const int64_t body = Add(kit::MakeCapsule(kit::Vec4(0, 1, 0, 0), kit::Vec4(0, -1, 0, 0), 0.5f), 0, 10, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0.5f, 10.2f, 0, 1), kit::Vec4(1, 0, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Capsule);
    ASSERT_EQ(f.vertexCount, 4);
    EXPECT_TRUE(Near(f.normal, kit::Vec4(1, 0, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0.5f, 10, 0, 1)));
    // Vertical sides as long as the capsule (segment 2 + both radii), horizontal ones 2R.
    float sides[2] = {SideLength(f, 0), SideLength(f, 1)};
    std::sort(sides, sides + 2);
    EXPECT_NEAR(sides[0], 1.0f, 1e-4f);
    EXPECT_NEAR(sides[1], 3.0f, 1e-4f);
    // Above the upper end centre: a 2R square on the cap.
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 11.5f, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(0, 11.5f, 0, 1)));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(SideLength(f, i), 1.0f, 1e-4f);
    // Below the lower end.
    ASSERT_TRUE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 8.5f, 0, 1), kit::Vec4(0, -1, 0, 0), &f));
    EXPECT_TRUE(Near(f.normal, kit::Vec4(0, -1, 0, 0)));
    // On the axis itself there is no direction.
    EXPECT_FALSE(context.GetHitFeature(body, kit::kInvalidShapeKey, kit::Vec4(0, 10, 0, 1), kit::Vec4(1, 0, 0, 0), &f));
}

TEST_F(HitFeatureWorldTest, MeshAndHeightFieldLeavesGiveTheirTriangle)
{
    const kit::Vec4 vertices[] = {{0, 0, 0, 1}, {0, 0, 2, 1}, {2, 0, 0, 1}, {4, 0, 0, 1}, {6, 0, 0, 1}};
    const int32_t indices[] = {0, 1, 2, 2, 3, 4};  // the second triangle is degenerate (collinear)
    const int64_t mesh = Add(kit::MakeMesh(vertices, 5, indices, 2), 0, 5, 0);
    SlopeHeights heights;
    const int64_t field = Add(kit::MakeHeightField(heights, kit::Vec4(1, 1, 1, 0)), 10, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(mesh, 0, kit::Vec4(0.5f, 5, 0.5f, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::Mesh);
    ASSERT_EQ(f.vertexCount, 3);
    EXPECT_TRUE(Near(f.vertices[1], kit::Vec4(0, 5, 2, 1)));
    EXPECT_TRUE(Near(f.centre, kit::Vec4(2.0f / 3.0f, 5, 2.0f / 3.0f, 1)));
    EXPECT_NEAR(std::fabs(f.normal.y), 1.0f, 1e-5f);
    EXPECT_EQ(context.BoundBody(), mesh);
    // A degenerate triangle and a key the mesh does not have give nothing.
    EXPECT_FALSE(context.GetHitFeature(mesh, 1, kit::Vec4(4, 5, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_FALSE(context.GetHitFeature(mesh, 2, kit::Vec4(4, 5, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(context.BoundBody(), -1);

    // Cell (1, 2) of the height field: both triangles face up the slope.
    for (int triangle = 0; triangle < 2; ++triangle) {
        const kit::ShapeKey key = (2 * 4 + 1) * 2 + triangle;
        ASSERT_TRUE(context.GetHitFeature(field, key, kit::Vec4(11.5f, 0.75f, 2.5f, 1), kit::Vec4(0, 1, 0, 0), &f));
        EXPECT_EQ(f.kind, HitFeatureKind::HeightField);
        ASSERT_EQ(f.vertexCount, 3);
        EXPECT_TRUE(Near(f.vertices[0], kit::Vec4(11, 0.5f, 2, 1)));
        const float n = 1.0f / std::sqrt(1.25f);
        EXPECT_TRUE(Near(f.normal, kit::Vec4(-0.5f * n, n, 0, 0))) << triangle;
    }
    // Keys past the last cell, and a bare kit height field has no cell attribute.
    EXPECT_FALSE(context.GetHitFeature(field, 4 * 4 * 2, kit::Vec4(11, 0, 2, 1), kit::Vec4(0, 1, 0, 0), &f));
    ASSERT_TRUE(context.GetHitFeature(field, 0, kit::Vec4(10.2f, 0.1f, 0.5f, 1), kit::Vec4(0, 1, 0, 0), &f));
    uint64_t surface = 0;
    EXPECT_FALSE(context.GetHitSurfaceData(field, kit::Vec4(10.2f, 0.1f, 0.5f, 1), f, &surface));
}

TEST_F(HitFeatureWorldTest, CompoundLeavesAndScaledChildren)
{
    const kit::Vec4 vertices[] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    const int32_t indices[] = {0, 1, 2};
    kit::Shape* mesh = kit::MakeMesh(vertices, 3, indices, 1);
    mesh->SetUserData(0xABCD00000042ull);
    kit::Shape* box = kit::MakeBox(kit::Vec4(1, 1, 1));
    kit::CompoundInstance instances[2];
    instances[0].shape = mesh;
    instances[0].transform.translation = kit::Vec4(0, 2, 0, 0);
    instances[1].shape = box;
    instances[1].transform.translation = kit::Vec4(5, 0, 0, 0);
    instances[1].transform.scale = kit::Vec4(2, 2, 2, 0);  // a 2 x 2 x 2 half-extent box
    const int64_t body = Add(kit::MakeCompound(instances, 2), 0, 0, 0);
    HitFeatureContext context(world.get());
    HitFeature f;
    ASSERT_TRUE(context.GetHitFeature(body, 0 << 24 | 0, kit::Vec4(0.2f, 2, 0.2f, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::CompoundPolygon);
    EXPECT_EQ(f.vertexCount, 3);
    EXPECT_TRUE(Near(f.vertices[1], kit::Vec4(0, 2, 1, 1)));
    ASSERT_NE(f.childShape, nullptr);
    uint64_t surface = 0;
    ASSERT_TRUE(context.GetHitSurfaceData(body, kit::Vec4(0.2f, 2, 0.2f, 1), f, &surface));
    EXPECT_EQ(surface, 0xABCD00000042ull);
    // The scaled box child: its top face lies at y 2, 4 wide, not scaled twice.
    ASSERT_TRUE(context.GetHitFeature(body, 1 << 24 | 0xFFFFFF, kit::Vec4(5, 2, 0, 1), kit::Vec4(0, 1, 0, 0), &f));
    EXPECT_EQ(f.kind, HitFeatureKind::CompoundPrimitive);
    EXPECT_TRUE(Near(f.centre, kit::Vec4(5, 2, 0, 1)));
    EXPECT_NEAR(SideLength(f, 0), 4.0f, 1e-4f);
    mesh->RemoveReference();
    box->RemoveReference();
}

}  // namespace
