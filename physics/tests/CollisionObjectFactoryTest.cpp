#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/DeferredBody.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A manager with its pools and no physics world.
class CollisionObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.InitializePools()); }
    void TearDown() override { manager.Shutdown(); }

    CollisionQueryManager manager;
    CollisionBodyOwner owner{77, {5, 0}, 3, nullptr, 0, 0};
};

// Counts its releases: an owner token of deferred releases.
class CountedToken final : public RefCountedObject {
public:
    ~CountedToken() override { *destroyed = true; }
    bool* destroyed = nullptr;

protected:
    void Destroy() override { delete this; }
};

TEST_F(CollisionObjectFactoryTest, EachKindComesFromItsPoolWithTheOwnerAndANewId)
{
    CharacterProxy* proxy = manager.CreateCharacterProxy(nullptr, owner);
    AttachedCollisionObject* volume = manager.CreateAttachedHierarchy(nullptr, owner);
    DeferredBody* body = manager.CreateDeferredBody(nullptr, owner);
    ASSERT_NE(proxy, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(proxy->GetKind(), 4);
    EXPECT_EQ(volume->GetKind(), 1);
    EXPECT_EQ(body->GetKind(), 2);
    EXPECT_EQ(proxy->GetObjectId(), 1u);
    EXPECT_EQ(volume->GetObjectId(), 2u);
    EXPECT_EQ(body->GetObjectId(), 3u);
    EXPECT_EQ(volume->Owner().entityId, 77u);
    EXPECT_EQ(volume->Owner().words[0], 5u);
    EXPECT_EQ(volume->GetVolumeKind(), 3);
    EXPECT_FLOAT_EQ(proxy->mass, 100.0f);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kProxyPool).LiveCount(), 1u);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 1u);

    // The last release gives the block back to its pool.
    proxy->Release();
    volume->Release();
    body->Release();
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kProxyPool).LiveCount(), 0u);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 0u);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kDeferredPool).LiveCount(), 0u);
    EXPECT_EQ(manager.GetDirtyCount(), 0u);
}

TEST_F(CollisionObjectFactoryTest, WithoutPoolsTheFactoryAnswersNull)
{
    CollisionQueryManager bare;
    EXPECT_EQ(bare.CreateAttachedHierarchy(nullptr, owner), nullptr);
    EXPECT_EQ(bare.CreateQueuedBody(nullptr, owner), nullptr);
}

TEST_F(CollisionObjectFactoryTest, DeferredBodiesAreDirtyOnceAndQueuedOnesWaitInTheQueue)
{
    DeferredBody* body = manager.CreateDeferredBody(nullptr, owner);
    DeferredBody* queued = manager.CreateQueuedBody(nullptr, owner);
    EXPECT_EQ(manager.GetDirtyCount(), 1u);
    EXPECT_EQ(manager.GetCreationQueueLength(), 1u);
    EXPECT_NE(queued->GetFlags() & DeferredBody::kQueued, 0u);

    // Two changes before the pass list the body once.
    body->ClearNotified();
    body->MoveTo(WorldPosition{nullptr, {1, 2, 3}}, Vector3{});
    body->SetLayerEnabled(4, false);
    EXPECT_EQ(manager.GetDirtyCount(), 1u);
    EXPECT_NE(body->GetFlags() & DeferredBody::kMovePending, 0u);

    // A body that goes leaves the lists.
    queued->Release();
    EXPECT_EQ(manager.GetCreationQueueLength(), 0u);
    body->Release();
    EXPECT_EQ(manager.GetDirtyCount(), 0u);
}

TEST_F(CollisionObjectFactoryTest, DeferredReleaseDetachesAtOnceAndFreesOnTheDrain)
{
    bool tokenGone = false;
    auto* token = new CountedToken;
    token->destroyed = &tokenGone;
    AttachedCollisionObject* volume = manager.CreateAttachedHierarchy(nullptr, owner);
    DeferredBody* body = manager.CreateDeferredBody(nullptr, owner);

    manager.ReleaseHierarchyDeferred(token, volume, 3);
    manager.ReleaseBodyDeferred(token, body, 3);
    manager.ReleaseBodyDeferred(nullptr, body, 3);
    manager.ReleaseHierarchyDeferred(token, nullptr, 3);
    EXPECT_EQ(manager.GetReleaseQueueLength(), 2u);
    EXPECT_FALSE(volume->IsLayerEnabled(0));
    EXPECT_FALSE(body->IsLayerEnabled(0));

    // The creator's references go; the queue keeps the objects alive until it is drained.
    volume->Release();
    body->Release();
    token->Release();
    EXPECT_FALSE(tokenGone);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 1u);
    manager.DrainReleaseQueue();
    EXPECT_TRUE(tokenGone);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 0u);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kDeferredPool).LiveCount(), 0u);
}

TEST_F(CollisionObjectFactoryTest, ChildLinksFollowTheirParentAndShareItsLayers)
{
    AttachedCollisionObject* parent = manager.CreateAttachedHierarchy(nullptr, owner);
    AttachedCollisionObject* link = manager.CreateAttachedHierarchy(nullptr, owner);
    ShapeDesc sphere;
    sphere.SetSphere(0.5f, 255);
    parent->Setup(sphere, WorldPosition{nullptr, {0, 0, 0}}, Vector3{});
    link->Setup(sphere, WorldPosition{nullptr, {0, 0, 0}}, Vector3{});
    parent->SetLayerEnabled(5, false);
    EXPECT_EQ(parent->AttachChild(link, Vector3{1, 0, 0}), link->GetObjectId());
    EXPECT_FALSE(link->IsLayerEnabled(5));
    EXPECT_NE(link->GetFlags() & AttachedCollisionObject::kIsChild, 0u);
    link->Release();  // the parent's entry holds it now
    ASSERT_EQ(parent->GetChildCount(2), 1u);

    // A quarter turn about y carries the child's offset from +x to -z; a child does not sweep.
    parent->SetTransform(WorldPosition{nullptr, {10, 0, 0}}, Vector3{0, 1.5707964f, 0});
    const Vector3 at = link->GetWorldPosition().local;
    EXPECT_NEAR(at.x, 10.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(at.z), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(link->GetPreviousPosition().local.x, at.x);
    parent->SetLayerEnabled(5, true);
    EXPECT_TRUE(link->IsLayerEnabled(5));

    parent->CommitPrevious();
    EXPECT_FLOAT_EQ(parent->GetPreviousPosition().local.x, 10.0f);

    // Removing the last entry releases the link.
    parent->RemoveChildEntry(2, 0);
    EXPECT_EQ(parent->GetChildCount(2), 0u);
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 1u);
    parent->Release();
}

TEST_F(CollisionObjectFactoryTest, CapsuleSizesChangeOnlyBeyondTheEpsilon)
{
    AttachedCollisionObject volume;
    ShapeDesc capsule;
    capsule.SetCapsule(0.2f, 0.5f, 255);
    volume.Setup(capsule, WorldPosition{}, Vector3{});
    const uint32_t before = volume.GetFlags() & AttachedCollisionObject::kRebuildPending;
    volume.SetCapsuleHalfHeight(0.5f + 1e-8f);
    EXPECT_EQ(volume.GetFlags() & AttachedCollisionObject::kRebuildPending, before);
    volume.SetCapsuleHalfHeight(0.75f);
    EXPECT_NE(volume.GetFlags() & AttachedCollisionObject::kRebuildPending, 0u);
    EXPECT_FLOAT_EQ(volume.GetShape().params.capsule.halfLength, 0.75f);
}

}  // namespace
