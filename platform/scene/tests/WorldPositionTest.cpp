#include "platform/scene/WorldPosition.h"

#include <gtest/gtest.h>

#include "platform/scene/tests/SceneTestFixture.h"

namespace {

using WorldPositionTest = SceneFixture;

TEST_F(WorldPositionTest, AbsolutePositionGoesThroughTheSectorMatrix) {
    SceneNode* root = Make();  // roots keep their matrix: sectors hang below one
    SceneNode* sector = Make(root);
    Place(sector, 100, 0, -50, 0, 1.5707963f, 0);  // a quarter yaw: local +Z becomes world +X
    sector->UpdateWorldMatrix();
    WorldPosition position{sector, {0, 2, 3}, 0};
    const Vector3 absolute = position.GetAbsolutePosition();
    EXPECT_NEAR(absolute.x, 103, 1e-4);
    EXPECT_NEAR(absolute.y, 2, 1e-4);
    EXPECT_NEAR(absolute.z, -50, 1e-4);
    const Vector3 origin = position.GetSectorOriginPlusOffset();
    EXPECT_NEAR(origin.x, 100, 1e-4);
    EXPECT_NEAR(origin.z, -47, 1e-4);

    WorldPosition loose{nullptr, {4, 5, 6}, 0};
    EXPECT_EQ(loose.GetAbsolutePosition().y, 5.0f);
}

TEST_F(WorldPositionTest, DirectionAndHeightAcrossSectors) {
    SceneNode* root = Make();
    SceneNode* a = Make(root);
    SceneNode* b = Make(root);
    Place(a, 0, 0, 0);
    Place(b, 10, 0, 0);
    a->UpdateWorldMatrix();
    b->UpdateWorldMatrix();
    WorldPosition from{a, {5, 0, 0}, 0};
    WorldPosition to{b, {0, 0, 5}, 0};
    Vector3 direction;
    WorldPosition::DirectionTo(&direction, from, to);
    EXPECT_NEAR(direction.x, 0.7071068f, 1e-5);
    EXPECT_NEAR(direction.z, 0.7071068f, 1e-5);
    WorldPosition::DirectionTo(&direction, from, from);
    EXPECT_EQ(direction.LengthSquared(), 0.0f);

    Place(b, 10, 7, 0);
    b->UpdateWorldMatrix();
    WorldPosition::SetWorldHeight(&to, 2.0f);
    EXPECT_NEAR(to.local.y, -5.0f, 1e-5);
    EXPECT_NEAR(to.GetAbsolutePosition().y, 2.0f, 1e-5);
}

}  // namespace

namespace {

TEST(WorldPositionHelpersTest, OffsetAndDifferenceWithoutSectors)
{
    WorldPosition a;
    a.local = {1, 2, 3};
    WorldPosition b;
    WorldPosition::Offset(&b, a, {0.5f, 0, -1});
    EXPECT_FALSE(b.HasSector());
    EXPECT_EQ(b.local.x, 1.5f);
    EXPECT_EQ(b.local.z, 2.0f);
    Vector3 d;
    WorldPosition::Difference(&d, a, b);
    EXPECT_EQ(d.x, 0.5f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, -1.0f);
}

}  // namespace

namespace {

bool FlatGroundAtZero(const WorldPosition& position, float depth, uint32_t, GroundHit* out)
{
    if (position.local.y - depth > 0.0f) {
        return false;  // the ground lies deeper than the probe reaches
    }
    out->position = position;
    out->position.local.y = 0.0f;
    out->surfaceId = 7;
    return true;
}

TEST(WorldPositionGroundTest, ProbeAsksTheInstalledProber)
{
    WorldPosition above;
    above.local = Vector3{1.0f, 2.0f, 3.0f};
    GroundHit hit;
    EXPECT_FALSE(WorldPosition::ProbeGround(above, 10.0f, 0, &hit)) << "no prober: no ground";
    EXPECT_EQ(hit.surfaceId, GroundHit::kNoSurface);
    SetGroundProber(&FlatGroundAtZero);
    ASSERT_TRUE(WorldPosition::ProbeGround(above, 10.0f, 0, &hit));
    EXPECT_EQ(hit.position.local.y, 0.0f);
    EXPECT_EQ(hit.position.local.x, 1.0f);
    EXPECT_EQ(hit.surfaceId, 7u);
    EXPECT_FALSE(WorldPosition::ProbeGround(above, 1.0f, 0, &hit));
    EXPECT_FALSE(WorldPosition::ProbeGround(above, 10.0f, 0, nullptr));
    SetGroundProber(nullptr);
    EXPECT_FALSE(WorldPosition::ProbeGround(above, 10.0f, 0, &hit));
}

}  // namespace
