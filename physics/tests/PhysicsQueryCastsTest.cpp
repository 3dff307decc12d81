#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CastRequest.h"
#include "physics/PenetrationQuery.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeDescs.h"
#include "physics/tests/StartedPhysicsWorlds.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kPrimaryWord = 1u << 14;    // world 0, layer 0
constexpr uint32_t kSecondaryWord = 1u << 15;  // world 0, layer 1
constexpr LayerMask kPrimary = 1;
constexpr LayerMask kSecondary = 2;

void* OwnerValue(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Unit boxes along +x in physics space; the origin sits at world x = 10, so a box at physics
// x is at world x + 10 and casts are given in world space.
class PhysicsQueryCastsTest : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        system->SetOrigin(nullptr, {10, 0, 0}, {0, 0, 0});
    }
    kit::BodyId AddBox(float x, uint64_t owner, uint32_t word = kPrimaryWord, int world = 0, float y = 0.0f)
    {
        PhysicsWorldWriteAccess access(world);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, word));  // group 0: the shape's word decides
        kit::BodyDesc d;
        d.shape = box;
        d.userData = owner;
        d.position[0] = x;
        d.position[1] = y;
        const kit::BodyId id = access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return id;
    }
    CastRequest Along(LayerMask mask, float y = 0.0f)
    {
        CastRequest r;
        r.start = {10, y, 0};
        r.end = {30, y, 0};
        r.layerMask = mask;
        return r;
    }

};

TEST_F(PhysicsQueryCastsTest, HitsComeNearestFirstInTheCallersFrame)
{
    for (int i = 5; i >= 1; --i)  // created far to near
        AddBox(2.0f * static_cast<float>(i), static_cast<uint64_t>(i));
    CastHit hits[3];
    CastHitArray array{-1, 3, hits};
    ASSERT_TRUE(system->CastHits(Along(kPrimary), &array));
    ASSERT_EQ(array.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].owner, OwnerValue(static_cast<uintptr_t>(i + 1)));
        EXPECT_NEAR(hits[i].point.x, 10.0f + 2.0f * static_cast<float>(i + 1) - 0.5f, 1e-3f);
        EXPECT_NEAR(hits[i].normal.x, -1.0f, 1e-4f);  // the face normal in both fields
        EXPECT_EQ(hits[i].vertexCount, 4);
    }
    void* owners[8] = {};
    CastOwnerArray ownerArray{0, 8, owners};
    ASSERT_TRUE(system->CastOwners(Along(kPrimary), &ownerArray));
    EXPECT_EQ(ownerArray.count, 5);
    EXPECT_EQ(owners[4], OwnerValue(5));
}

TEST_F(PhysicsQueryCastsTest, PrimaryLayersRankBeforeNearerSecondaryHits)
{
    AddBox(2.0f, 1, kSecondaryWord);
    AddBox(6.0f, 2, kPrimaryWord);
    CastRequest r = Along(kPrimary);
    r.secondaryLayerMask = kSecondary;
    CastHit hits[4];
    CastHitArray array{0, 4, hits};
    ASSERT_TRUE(system->CastHits(r, &array));
    ASSERT_EQ(array.count, 2);
    EXPECT_EQ(hits[0].owner, OwnerValue(2));
    EXPECT_EQ(hits[1].owner, OwnerValue(1));
    void* first = nullptr;
    ASSERT_TRUE(system->CastFirstOwner(r, &first));
    EXPECT_EQ(first, OwnerValue(2));
    // Without the secondary mask the near body is not even seen.
    ASSERT_TRUE(system->CastFirstOwner(Along(kPrimary), &first));
    EXPECT_EQ(first, OwnerValue(2));
}

TEST_F(PhysicsQueryCastsTest, ClosestHitCarriesItsFace)
{
    AddBox(4.0f, 7);
    CastHit hit;
    ASSERT_TRUE(system->CastClosestHit(Along(kPrimary), &hit));
    EXPECT_EQ(hit.owner, OwnerValue(7));
    EXPECT_NEAR(hit.point.x, 13.5f, 1e-3f);
    EXPECT_NEAR(hit.shapePosition.x, 13.5f, 1e-3f);
    EXPECT_NEAR(hit.faceNormal.x, -1.0f, 1e-4f);
    ASSERT_EQ(hit.vertexCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(hit.vertices[i].x, 13.5f, 1e-3f);
    EXPECT_EQ(hit.surfaceAttribute, 0u);
}

TEST_F(PhysicsQueryCastsTest, RadiusPicksRayOrSphere)
{
    AddBox(4.0f, 7);
    // 0.505 above the centre: a ray passes over the box, a sphere of 0.01 touches it.
    CastRequest r = Along(kPrimary, 0.505f);
    r.radius = 1e-8f;
    EXPECT_FALSE(system->CastAny(r));
    r.radius = 0.01f;
    EXPECT_TRUE(system->CastAny(r));
    CastHit hit;
    ASSERT_TRUE(system->CastClosestHit(r, &hit));
    EXPECT_NEAR(hit.shapePosition.x, 13.49f, 2e-2f);
}

TEST_F(PhysicsQueryCastsTest, OwnerlessBodiesCountOnlyForCastAny)
{
    AddBox(4.0f, 0);
    void* owner = OwnerValue(99);
    EXPECT_TRUE(system->CastAny(Along(kPrimary)));
    EXPECT_FALSE(system->CastFirstOwner(Along(kPrimary), &owner));
    EXPECT_EQ(owner, OwnerValue(99));
    void* owners[2] = {};
    CastOwnerArray array{0, 2, owners};
    EXPECT_TRUE(system->CastOwners(Along(kPrimary), &array));
    EXPECT_EQ(array.count, 0);
}

TEST_F(PhysicsQueryCastsTest, BadInputFindsNothing)
{
    AddBox(4.0f, 7);
    EXPECT_FALSE(system->CastAny(Along(0)));  // no layers: no world
    CastHit hits[2];
    CastRequest bad = Along(kPrimary);
    bad.end.x = std::numeric_limits<float>::quiet_NaN();
    CastHitArray array{-1, 2, hits};
    EXPECT_FALSE(system->CastHits(bad, &array));
    EXPECT_EQ(array.count, 0);
    bad = Along(kPrimary);
    bad.framePosition.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(system->CastAny(bad));
    CastHitArray none{-1, 0, hits};
    EXPECT_FALSE(system->CastHits(Along(kPrimary), &none));
    EXPECT_EQ(none.count, 0);
    CastHitArray null{-1, 2, nullptr};
    EXPECT_FALSE(system->CastHits(Along(kPrimary), &null));
    EXPECT_EQ(null.count, 0);
}

// A mask naming both worlds queries world 1, with the query word made from its world-0 bits.
TEST_F(PhysicsQueryCastsTest, MaskOfBothWorldsQueriesWorldOneWithWorldZeroBits)
{
    AddBox(2.0f, 1, kPrimaryWord, 1);  // world 1, the word bit world 0's layer 0 maps to
    AddBox(4.0f, 2, 1u << 4, 1);       // world 1's own layer 0
    AddBox(1.0f, 3, kPrimaryWord, 0);  // world 0 is not asked
    CastHit hits[4];
    CastHitArray array{0, 4, hits};
    ASSERT_TRUE(system->CastHits(Along(kPrimary | (1ull << 16)), &array));
    ASSERT_EQ(array.count, 1);
    EXPECT_EQ(hits[0].owner, OwnerValue(1));
}

}  // namespace

namespace {

PartShapeDesc UnitSphereAt(float x)
{
    PartShapeDesc d;
    d.kind = PartShapeDesc::kSphere;
    d.position[0] = x;
    d.params.sphere.radius = 1.0f;
    return d;
}

TEST_F(PhysicsQueryCastsTest, ShapeQueriesReportPenetratedBodies)
{
    AddBox(1.45f, 1);  // 0.05 deep into a unit sphere at the origin
    AddBox(-1.6f, 2);  // apart
    AddBox(0.0f, 3, 1u << 4, 1);
    uint64_t owners[4] = {};
    PenetrationList list{0, 4, owners};
    ASSERT_TRUE(system->QueryShapeOwners(UnitSphereAt(0.0f), kPrimary, &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(owners[0], 1u);
    // The other world's layers find the body there.
    ASSERT_TRUE(system->QueryShapeOwners(UnitSphereAt(0.0f), 1ull << 16, &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(owners[0], 3u);
    ContactHit contacts[2];
    PenetrationList records{0, 2, contacts};
    ASSERT_TRUE(system->QueryShapeContacts(UnitSphereAt(0.0f), kPrimary, &records));
    ASSERT_EQ(records.count, 1);
    EXPECT_EQ(contacts[0].owner, 1u);
    EXPECT_EQ(contacts[0].vertexCount, 4);
    PartShapeDesc nothing;
    EXPECT_FALSE(system->QueryShapeOwners(nothing, kPrimary, &list));
}

}  // namespace
