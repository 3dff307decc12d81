// Casts from an entity through its attached-object component, against a real physics world.
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "game/world/WorldObject.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CollisionBody.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCastGroundWord = 1u << 14;  // world 0, layer 0
constexpr uint64_t kCastGround = 1;

class CastBody final : public CollisionBody {
public:
    CastBody() : CollisionBody(2) {}
};

class AttachedObjectCastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 1, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        SceneNodePoolParameters parameters;
        parameters.capacity = 16;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        manager = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->Initialize());
        g_collisionQueryManager = manager;
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});

        // The entity's node stands 2 above a sector at the origin.
        sector = SceneNodePool::Get()->CreateNode(0);
        node = SceneNodePool::Get()->CreateNode(0);
        AttachSceneNode(sector, node);
        const float at[3] = {0, 2, 0};
        node->SetPosition(at);
        node->UpdateWorldMatrixChain();
        entity = std::make_unique<Entity>(0x101, (1u << 24) | 5, node);  // the entity releases the node
        component.SetEntity(entity.get());
        ASSERT_TRUE(component.Initialize(ComponentBuildContext{entity.get(), nullptr, nullptr}));
        ASSERT_NE(component.GetBodyInterface(), nullptr);
    }
    void TearDown() override
    {
        component.Shutdown(entity.get());
        entity.reset();
        manager->DrainReleaseQueue();
        manager->Shutdown();
        g_collisionQueryManager = nullptr;
        DestroyWorldObject(manager);
        sector->Release();
        SceneNodePool::Destroy();
        StopPhysics();
        pool.Stop();
    }
    // A unit box at (x, y, z) owned by a new body.
    CastBody* AddBox(float x, float y, float z)
    {
        bodies.push_back(std::make_unique<CastBody>());
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(0, kCastGroundWord));
        kit::BodyDesc d;
        d.shape = box;
        d.userData = reinterpret_cast<uintptr_t>(bodies.back().get());
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
        return bodies.back().get();
    }

    JobWorkerPool pool;
    CollisionQueryManager* manager = nullptr;
    SceneNode* sector = nullptr;
    SceneNode* node = nullptr;
    std::unique_ptr<Entity> entity;
    AttachedObjectComponent component;
    std::vector<std::unique_ptr<CastBody>> bodies;
};

TEST_F(AttachedObjectCastTest, CastsFromTheEntitysNodeAndPassesItsOwnBodies)
{
    CastBody* ground = AddBox(0, 0, 0);
    CastBody* own = AddBox(0, 1.5f, 0);
    own->SetBodyInterface(component.GetBodyInterface()->Get());

    // From half a unit above the node straight down: the own box above the ground is passed.
    CollisionResults<CollisionDetailedHit, 4> hits;
    ASSERT_EQ(component.CastFromEntity(0.0f, Vector3{0, 0.5f, 0}, Vector3{0, -3, 0}, kCastGround, &hits), 1);
    EXPECT_EQ(hits[0].body, ground);
    EXPECT_EQ(hits[0].sector, sector) << "hits come back in the node's parent space";
    EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-3f);

    // A body of another component is hit.
    own->SetBodyInterface(nullptr);
    ASSERT_EQ(component.CastFromEntity(0.0f, Vector3{0, 0.5f, 0}, Vector3{0, -3, 0}, kCastGround, &hits), 2);
    EXPECT_EQ(hits[0].body, own);

    // Nothing is cast while queries are suspended, or without a list.
    manager->SetSuspended(true);
    EXPECT_EQ(component.CastFromEntity(0.0f, Vector3{0, 0.5f, 0}, Vector3{0, -3, 0}, kCastGround, &hits), 0);
    manager->SetSuspended(false);
    EXPECT_EQ(component.CastFromEntity(0.0f, Vector3{0, 0.5f, 0}, Vector3{0, -3, 0}, kCastGround, nullptr), 0);
}

}  // namespace
