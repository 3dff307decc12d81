#include "host/kit/kit_world.h"
#include "physics/MoverContact.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeSweepRequests.h"
#include "physics/tests/StartedPhysicsWorlds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kSweepWord = 1u << 14;  // world 0, layer 0
constexpr LayerMask kSweepLayer = 1;

// Boxes in world 0; physics space is world space (the origin stays at zero).
class ShapeSweepsTest : public StartedPhysicsWorlds {
protected:
    kit::BodyId AddBox(kit::Vec4 halfExtents, float x, float y, float z, uint64_t owner = 1)
    {
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(halfExtents);
        box->SetUserData(MakeShapeUserData(0, kSweepWord));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = owner;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        const kit::BodyId id = access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return id;
    }
    // Ground: a wide slab whose top lies at y = 0.
    void AddGround(uint64_t owner = 1) { AddBox(kit::Vec4(20, 1, 20), 0, -1, 0, owner); }
    CapsuleCastRequest Capsule(float x, float fromY, float toY)
    {
        CapsuleCastRequest r;
        r.layerMask = kSweepLayer;
        r.start = {x, fromY, 0};
        r.end = {x, toY, 0};
        r.halfAxis = {0, 0.5f, 0};
        r.radius = 0.3f;
        return r;
    }
};

TEST_F(ShapeSweepsTest, QuadWritesOnlyTheHitByteWithoutAHit)
{
    AddGround();
    QuadCastRequest quad;
    quad.layerMask = kSweepLayer;
    quad.vertices[0] = {-0.5f, 0, -0.5f};
    quad.vertices[1] = {0.5f, 0, -0.5f};
    quad.vertices[2] = {0.5f, 0, 0.5f};
    quad.vertices[3] = {-0.5f, 0, 0.5f};
    quad.placement.m[3][1] = 5.0f;  // the quad at height 5
    quad.start = {0, 5, 0};
    quad.end = {0, 3, 0};
    QuadHit hit;
    hit.point = {7, 7, 7};
    EXPECT_TRUE(system->CastQuad(quad, &hit));
    EXPECT_EQ(hit.hit, 0);
    EXPECT_EQ(hit.point.x, 7.0f);
    quad.end = {0, -3, 0};
    EXPECT_TRUE(system->CastQuad(quad, &hit));
    EXPECT_EQ(hit.hit, 1);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.03f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    quad.layerMask = 0;  // no world: true with nothing
    hit.hit = 7;
    EXPECT_TRUE(system->CastQuad(quad, &hit));
    EXPECT_EQ(hit.hit, 0);
}

TEST_F(ShapeSweepsTest, BoxAndCapsuleReportOwnedFaces)
{
    AddGround(0x55);
    BoxCastRequest box;
    box.layerMask = kSweepLayer;
    box.start = {0, 4, 0};
    box.end = {0, -4, 0};
    box.halfExtents = {0.5f, 0.5f, 0.5f};
    box.boxRotation = {0, 0.3f, 0};
    CastHit hit;
    ASSERT_TRUE(system->CastBox(box, &hit));
    EXPECT_EQ(hit.owner, reinterpret_cast<void*>(uintptr_t{0x55}));
    EXPECT_NEAR(hit.faceNormal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.shapePosition.y, 0.5f, 0.02f);
    EXPECT_EQ(hit.vertexCount, 4);

    // On flat ground the capsule stands: support flag 0.
    CastHit support;
    support.supportFlag = 9;
    ASSERT_TRUE(system->ProbeCapsuleSupport(Capsule(0, 3, -1), &support));
    EXPECT_EQ(support.supportFlag, 0);
    EXPECT_NEAR(support.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(support.shapePosition.y, 0.8f, 0.02f);  // radius + half axis above the ground
    CastHit missed;
    EXPECT_FALSE(system->ProbeCapsuleSupport(Capsule(0, 3, 2), &missed));

    // Every hit, up to the capacity; none with an unusable array.
    AddBox(kit::Vec4(0.5f, 0.5f, 0.5f), 3, 2, 0, 0x66);
    CastHit hits[4];
    CastHitArray array{0, 4, hits};
    ASSERT_TRUE(system->CastCapsuleHits(Capsule(3, 6, -1), &array));
    ASSERT_EQ(array.count, 2);
    EXPECT_EQ(hits[0].owner, reinterpret_cast<void*>(uintptr_t{0x66}));
    EXPECT_EQ(hits[1].owner, reinterpret_cast<void*>(uintptr_t{0x55}));
    CastHitArray none{5, 0, hits};
    EXPECT_FALSE(system->CastCapsuleHits(Capsule(3, 6, -1), &none));
    EXPECT_EQ(none.count, 0);
    CastHitArray nullBuffer{5, 4, nullptr};
    EXPECT_FALSE(system->CastCapsuleHits(Capsule(3, 6, -1), &nullBuffer));
}

TEST_F(ShapeSweepsTest, CubeOccupiedByAThinWallInside)
{
    AddBox(kit::Vec4(0.02f, 2, 2), 10, 0, 0);  // a wall across x = 10
    struct Case {
        float x;
        uint8_t occupied;
    };
    const Case cases[] = {{10.0f, 1}, {10.3f, 1}, {12.0f, 0}};
    for (const Case& c : cases) {
        CubeTestRequest cube;
        cube.layerMask = kSweepLayer;
        cube.centre = {c.x, 0, 0};
        cube.halfSize = 0.4f;
        uint8_t occupied = 7;
        EXPECT_TRUE(system->TestCubeOccupied(cube, &occupied));
        EXPECT_EQ(occupied, c.occupied) << c.x;
    }
}

MoverContact SupportContact(kit::Vec4 point, kit::Vec4 normal, kit::Vec4 faceNormal)
{
    MoverContact c;
    c.point = point;
    c.shapeCentre = kit::Vec4(point.x, point.y + 0.3f, point.z, 1);
    c.normal = normal.Normalized3();
    c.feature.normal = faceNormal.Normalized3();
    c.feature.vertexCount = 3;
    c.feature.vertices[0] = point;
    return c;
}

TEST(CapsuleSupportTest, SupportFlagsByContactPattern)
{
    CapsuleCastRequest analysed;
    analysed.supportAnalysis = 1;
    const kit::Vec4 up(0, 1, 0, 0);
    // Flat first contact: supported.
    MoverContact flat[2] = {SupportContact({0, 0, 0, 1}, up, up), SupportContact({1, 0, 0, 1}, up, up)};
    EXPECT_EQ(AnalyseCapsuleSupport(analysed, flat, 2), 0);
    // Two edge contacts, neither flat: the face normal with the larger y becomes the normal.
    const kit::Vec4 steep(std::sqrt(1 - 0.49f), 0.7f, 0, 0);
    const kit::Vec4 shallow(std::sqrt(1 - 0.81f), 0.9f, 0, 0);
    MoverContact edges[2] = {SupportContact({0, 0, 0, 1}, up, steep), SupportContact({1, 0, 0, 1}, up, shallow)};
    EXPECT_EQ(AnalyseCapsuleSupport(analysed, edges, 2), 1);
    EXPECT_NEAR(edges[0].normal.y, 0.9f, 1e-5f);
    // A flat second contact behind a steep first one moves to the front.
    MoverContact behind[2] = {SupportContact({0, 0, 0, 1}, up, steep), SupportContact({1, 0.01f, 0, 1}, up, up)};
    EXPECT_EQ(AnalyseCapsuleSupport(analysed, behind, 2), 0);
    EXPECT_NEAR(behind[0].point.x, 1.0f, 1e-6f);
    // Six contacts: the first flat one within the height tolerance comes first.
    CapsuleCastRequest six = analysed;
    six.sixContacts = 1;
    MoverContact ring[3] = {SupportContact({0, 0, 0, 1}, up, steep), SupportContact({1, 0.1f, 0, 1}, up, steep),
                            SupportContact({2, 0.2f, 0, 1}, up, up)};
    EXPECT_EQ(AnalyseCapsuleSupport(six, ring, 3), 0);
    EXPECT_NEAR(ring[0].point.x, 2.0f, 1e-6f);
    // Without analysis: two contacts of one support average their normals and set the flag.
    CapsuleCastRequest plain;
    MoverContact pair[2] = {SupportContact({0, 0, 0, 1}, kit::Vec4(0.02f, 1, 0, 0), up),
                            SupportContact({0.01f, 0, 0, 1}, kit::Vec4(-0.02f, 1, 0, 0), up)};
    EXPECT_EQ(AnalyseCapsuleSupport(plain, pair, 2), 1);
    EXPECT_NEAR(pair[0].normal.x, 0.0f, 1e-5f);
}

}  // namespace
