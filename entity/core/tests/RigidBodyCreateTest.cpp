// Bodies the rigid-body component makes through the collision query manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "entity/core/Entity.h"
#include "entity/core/RigidBodyComponent.h"
#include "game/world/WorldObject.h"
#include "host/thread/HostThread.h"
#include "physics/CollisionQueryManager.h"
#include "physics/MultiPartBody.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

class RigidBodyCreateTest : public ::testing::Test {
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
        // The entity stands at (1, 2, 3), turned a quarter about Y, at scale 2.
        node = SceneNodePool::Get()->CreateNode(0);
        const float at[3] = {1.0f, 2.0f, 3.0f};
        const float turn[3] = {0.0f, 1.5707964f, 0.0f};
        node->SetLocalTransform(at, turn, 2.0f);
        entity = std::make_unique<Entity>(0x102, 3u << 24, node);  // the entity releases the node
        component.SetEntity(entity.get());
        ASSERT_TRUE(component.Initialize(ComponentBuildContext{entity.get(), nullptr, nullptr}));
    }
    void TearDown() override
    {
        component.Shutdown(entity.get());
        entity.reset();
        manager->DrainReleaseQueue();
        manager->Shutdown();
        g_collisionQueryManager = nullptr;
        DestroyWorldObject(manager);
        SceneNodePool::Destroy();
        StopPhysics();
        pool.Stop();
    }

    JobWorkerPool pool;
    CollisionQueryManager* manager = nullptr;
    SceneNode* node = nullptr;
    std::unique_ptr<Entity> entity;
    RigidBodyComponent component;
};

TEST_F(RigidBodyCreateTest, ABodyIsScaledTurnedPlacedAndKeepsAtMostEightParts)
{
    ShapeDesc sphere;
    sphere.kind = ShapeDescKind::Sphere;
    sphere.params.sphere.radius = 0.5f;
    RigidBodyPartDesc parts[10];
    for (uint32_t i = 0; i < 10; ++i) {
        parts[i].shape = sphere;
        parts[i].offset = Vector3{float(i), 0.0f, 0.0f};
    }
    component.SetLayerEnabled(11, false);
    MultiPartBody* body = component.CreateBody(sphere, Vector3{0.0f, 1.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}, Vector3{},
                                               parts, 10);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(component.GetBodyCount(), 1u);
    EXPECT_EQ(body->GetBodyPartCount(), MultiPartBody::kMaxParts) << "a longer part list is cut at 8";
    EXPECT_FLOAT_EQ(body->GetBodyPart(7).localPosition.x, 14.0f) << "part offsets take the entity's scale";
    EXPECT_FLOAT_EQ(body->GetScale(), 2.0f);
    EXPECT_NEAR(body->rotation.y, 1.5707964f, 1e-5f) << "the entity's turn";
    // The offset (1, 0, 0) turned a quarter about Y and scaled by 2 lands 2 m off the x axis.
    const Vector3 place = body->position.local;
    EXPECT_NEAR(std::fabs(place.x - 1.0f) + std::fabs(place.z - 3.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(place.x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(place.y, 2.0f);
    EXPECT_FALSE(body->IsLayerEnabled(11)) << "layers switched off before take the new body too";
    EXPECT_EQ(body->AddRef(), 1) << "the component holds the only reference";
    body->Release();

    g_collisionQueryManager = nullptr;
    EXPECT_EQ(component.CreateBody(sphere, Vector3{}, Vector3{}, Vector3{}, nullptr, 0), nullptr) << "no manager";
    g_collisionQueryManager = manager;
}

}  // namespace
