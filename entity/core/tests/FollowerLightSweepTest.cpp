#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/FollowerLightCharacterCalls.h"
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionFilter.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

using namespace entity_test;

// World 0, layers 0 and 3: what both the placement sweeps (layer 1 mask) and the pull-back sweep
// (layer 8 mask) meet.
constexpr uint32_t kSweepWallWord = (1u << 14) | (1u << 17);

class SweepWallBody final : public CollisionBody {
public:
    SweepWallBody() : CollisionBody(2) {}
};

// Remembers the collision body the light binds to its companion's body.
class SweepBindingCalls final : public FollowerLightCharacterCalls {
public:
    void PlayAction(Entity&, uint32_t, float) const override {}
    void SetActionRestriction(Entity&, uint32_t, bool) const override {}
    void HoldDeceleration(Entity&, float) const override {}
    float GetSpeed(const Entity&) const override { return 0.0f; }
    void BindCollisionBody(Entity& entity, CharacterProxy* proxy) const override
    {
        boundEntity = entity.GetId();
        bound = proxy;
    }
    void PlaceBody(Entity&, const WorldPosition&) const override {}

    mutable EntityId boundEntity = 0;
    mutable CharacterProxy* bound = nullptr;
};

// A follower light in a physics world where a wall can stand between owner and companion.
class FollowerLightSweepTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        queries = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(queries, nullptr);
        ASSERT_TRUE(queries->Initialize());
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
        g_collisionQueryManager = queries;

        EntityCreateInfo request = FreeRequest();
        owner = manager->CreateEntityNow(request);
        ASSERT_NE(owner, nullptr);
        light = static_cast<FollowerLightComponent*>(
            manager->GetComponentManagers().FollowerLightComponentManager().CreateComponent(owner->GetId()));
        ASSERT_NE(light, nullptr);
        light->SetEntity(owner);
        owner->GetWorldPosition(&ownerAt);
    }
    void TearDown() override
    {
        SetFollowerLightCharacterCalls(nullptr);
        EntityFixture::TearDown();
        if (queries != nullptr) {
            queries->Shutdown();
            DestroyWorldObject(queries);
        }
        g_collisionQueryManager = nullptr;
        StopPhysics();
        pool.Stop();
    }

    // A unit box (half extent 0.5) centred at `offset` from the owner.
    void AddWall(const Vector3& offset)
    {
        const Vector3 at = ownerAt.GetAbsolutePosition() + offset;
        walls.push_back(std::make_unique<SweepWallBody>());
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, kSweepWallWord));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = reinterpret_cast<uintptr_t>(walls.back().get());
        d.position[0] = at.x;
        d.position[1] = at.y;
        d.position[2] = at.z;
        access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
    }
    Vector3 PlacementFromOwner() const
    {
        Vector3 offset;
        WorldPosition::Difference(&offset, ownerAt, light->placement);
        return offset;
    }

    JobWorkerPool pool;
    CollisionQueryManager* queries = nullptr;
    std::vector<std::unique_ptr<SweepWallBody>> walls;
    Entity* owner = nullptr;
    FollowerLightComponent* light = nullptr;
    WorldPosition ownerAt;
};

TEST_F(FollowerLightSweepTest, AStrayCompanionBehindAWallIsPulledBackToTheOwnersSide)
{
    light->state = 5;
    // Three units ahead at the placement height: well past the 1.8 threshold.
    WorldPosition::Offset(&light->placement, ownerAt, Vector3{0.0f, 2.0f, 3.0f});
    light->UpdatePlacement(0.1f);
    Vector3 at = PlacementFromOwner();
    EXPECT_LT(at.z, 3.0f) << "nothing in the way: it steers toward its point instead";
    EXPECT_GT(at.z, 2.0f);

    AddWall(Vector3{0.0f, 2.0f, 1.5f});  // near face at 1.0
    WorldPosition::Offset(&light->placement, ownerAt, Vector3{0.0f, 2.0f, 3.0f});
    light->UpdatePlacement(0.1f);
    at = PlacementFromOwner();
    // The sweep stops at the face; the companion goes 1.5 x 0.2 back toward the owner.
    EXPECT_NEAR(at.z, 1.0f - 0.3f, 1e-3f);
    EXPECT_NEAR(at.y, 2.0f, 1e-3f);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
}

TEST_F(FollowerLightSweepTest, TheAppearancePointStopsAtAWall)
{
    light->state = 2;
    // The start offset (0.3, 1.5, 0.7) lies behind a wall whose near face is at z 0.5.
    AddWall(Vector3{0.3f, 1.5f, 1.0f});
    WorldPosition::Offset(&light->placement, ownerAt, Vector3{0.0f, 2.0f, 0.0f});
    light->UpdatePlacement(0.0f);
    const Vector3 at = PlacementFromOwner();
    EXPECT_LT(at.z, 0.7f - 0.1f) << "held in front of the wall";
    EXPECT_GT(at.z, 0.0f);
}

TEST_F(FollowerLightSweepTest, TheCompanionGetsASmallCapsuleProxyBoundToItsBody)
{
    SweepBindingCalls calls;
    SetFollowerLightCharacterCalls(&calls);
    declaring.declare = {g_componentTypeIndex<AttachedObjectComponent>};
    light->SetActive(1, false);
    for (float seconds : {0.0f, 0.75f, 0.0f, 0.3125f}) {
        light->Update(seconds);
    }
    ASSERT_EQ(light->GetState(), 4u);
    Entity* companion = manager->FindEntity(static_cast<EntityId>(light->companionId));
    ASSERT_NE(companion, nullptr);
    auto* objects = companion->Get<AttachedObjectComponent>();
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->GetProxy(), nullptr) << "not before 0.5 s of state 4";

    light->Update(0.5f);
    ASSERT_EQ(light->GetState(), 5u);
    CharacterProxy* proxy = objects->GetProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->shape.kind, ShapeDescKind::Capsule);
    EXPECT_FLOAT_EQ(proxy->shape.params.capsule.radius, 0.3f);
    EXPECT_FLOAT_EQ(proxy->shape.params.capsule.halfLength, 0.03f);
    EXPECT_EQ(proxy->shape.params.capsule.surface, 255);
    EXPECT_FLOAT_EQ(proxy->mass, 1.0f);
    EXPECT_EQ(calls.bound, proxy);
    EXPECT_EQ(calls.boundEntity, companion->GetId());
}

}  // namespace
