#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CompoundShapeEntry.h"
#include "physics/DeferredBody.h"
#include "physics/ShapeDescs.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"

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

// Compound arrays come from the shared heap: a C-heap allocator stands in for the test.
class FactoryHeapScope {
public:
    FactoryHeapScope() : m_previous(GetDefaultSharedAllocator()) { SetDefaultSharedAllocator(&heap); }
    ~FactoryHeapScope() { SetDefaultSharedAllocator(m_previous); }
    MallocAllocator heap;

private:
    Allocator* m_previous;
};

TEST_F(CollisionObjectFactoryTest, CompoundVolumesGiveEachChildItsShapePoseIndexAndParameters)
{
    FactoryHeapScope scope;
    AttachedCollisionObject* volume = manager.CreateAttachedHierarchy(nullptr, owner);
    ASSERT_NE(volume, nullptr);
    ShapeChildProperties defaults;
    defaults.surfaceId = 9;
    volume->Setup(ShapeDesc{}, defaults, WorldPosition{}, Vector3{});

    CompoundShapeEntry entries[3];
    entries[0].shape.SetSphere(0.5f, 255);
    entries[0].position = Vector3{1, 2, 3};
    const float half[3] = {0.1f, 0.2f, 0.3f};
    entries[1].shape.SetBox(half, 255);
    entries[1].rotation = Vector3{0, 1.5f, 0};
    entries[2].shape.SetHeightField(half, 1.0f, nullptr);  // no part kind: nothing is built for it
    ShapeChildProperties parameters;
    parameters.surfaceId = 44;
    parameters.filter.collideWith = 0x20000;
    parameters.userValue = 0xBEEF;

    EXPECT_FALSE(volume->SetCompoundShape(entries, 0, parameters));
    EXPECT_EQ(volume->GetShape().kind, ShapeDescKind::None) << "no entries change nothing";
    ASSERT_TRUE(volume->SetCompoundShape(entries, 3, parameters));
    const ShapeDesc& shape = volume->GetShape();
    ASSERT_EQ(shape.kind, ShapeDescKind::Compound);
    ASSERT_EQ(shape.params.compound.count, 3);
    const PartShapeDesc* children = shape.PartChildren();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children[0].kind, PartShapeDesc::kSphere);
    EXPECT_FLOAT_EQ(children[0].params.sphere.radius, 0.5f);
    EXPECT_FLOAT_EQ(children[0].position[2], 3.0f);
    EXPECT_EQ(children[1].kind, PartShapeDesc::kBox);
    EXPECT_FLOAT_EQ(children[1].params.box.halfExtents[2], 0.3f);
    EXPECT_FLOAT_EQ(children[1].rotation[1], 1.5f);
    EXPECT_EQ(children[2].kind, 0u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i].childSurfaceAttribute, i);
        EXPECT_EQ(children[i].childFilter.collideWith, 0x20000u);
        EXPECT_EQ(children[i].flags, 1u);
    }
    // A hit on child i reports surface attribute i and finds the child's copy of the parameters;
    // past the children the defaults answer.
    EXPECT_EQ(volume->GetChildSurfaceId(1), 44u);
    EXPECT_EQ(volume->GetChildUserValue(2), 0xBEEFu);
    EXPECT_EQ(volume->GetChildSurfaceId(3), 9u);
    EXPECT_TRUE((volume->GetFlags() & AttachedCollisionObject::kRebuildPending) != 0);

    // A second compound and a new set-up give the old arrays back; the last release the last.
    ASSERT_TRUE(volume->SetCompoundShape(entries, 2, parameters));
    EXPECT_EQ(volume->GetShape().params.compound.count, 2);
    volume->Setup(ShapeDesc{}, defaults, WorldPosition{}, Vector3{});
    EXPECT_EQ(volume->GetShape().kind, ShapeDescKind::None);
    EXPECT_EQ(scope.heap.GetOutstandingBytes(), 0u);
    ASSERT_TRUE(volume->SetCompoundShape(entries, 1, parameters));
    EXPECT_NE(scope.heap.GetOutstandingBytes(), 0u);
    volume->Release();
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 0u);
    EXPECT_EQ(scope.heap.GetOutstandingBytes(), 0u);
}

}  // namespace

namespace {

TEST_F(CollisionObjectFactoryTest, AttachChildRefusesAFullListAndLoops)
{
    AttachedCollisionObject* root = manager.CreateAttachedHierarchy(nullptr, owner);
    AttachedCollisionObject* middle = manager.CreateAttachedHierarchy(nullptr, owner);
    AttachedCollisionObject* leaf = manager.CreateAttachedHierarchy(nullptr, owner);
    ASSERT_NE(root->AttachChild(middle, Vector3{1, 0, 0}), 0u);
    ASSERT_NE(middle->AttachChild(leaf, Vector3{1, 0, 0}), 0u);
    // Attaching an object below itself would make every move and layer change recurse for ever.
    EXPECT_EQ(leaf->AttachChild(root, Vector3{}), 0u);
    EXPECT_EQ(middle->AttachChild(root, Vector3{}), 0u);
    EXPECT_EQ(root->AttachChild(root, Vector3{}), 0u);
    EXPECT_EQ(leaf->GetChildCount(2), 0u);
    EXPECT_EQ(root->ReferenceCount(), 1) << "a refused child gains no reference";

    // Child list 2 holds 64 entries; the 65th is refused and not written past the list.
    std::vector<AttachedCollisionObject*> links;
    for (uint32_t i = 0; i < AttachedCollisionObject::kChildListCapacity + 1; ++i)
        links.push_back(manager.CreateAttachedHierarchy(nullptr, owner));
    for (uint32_t i = 0; i < AttachedCollisionObject::kChildListCapacity - 1; ++i)
        EXPECT_NE(root->AttachChild(links[i], Vector3{}), 0u);
    EXPECT_EQ(root->GetChildCount(2), AttachedCollisionObject::kChildListCapacity);
    EXPECT_EQ(root->AttachChild(links.back(), Vector3{}), 0u);
    EXPECT_EQ(root->GetChildCount(2), AttachedCollisionObject::kChildListCapacity);
    EXPECT_EQ(links.back()->ReferenceCount(), 1);
    for (AttachedCollisionObject* link : links)
        link->Release();
    leaf->Release();
    middle->Release();
    root->Release();
    EXPECT_EQ(manager.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 0u);
}

TEST_F(CollisionObjectFactoryTest, SetupWithPartsKeepsAtMostEightParts)
{
    DeferredBody* body = manager.CreateDeferredBody(nullptr, owner);
    int records[10] = {};
    const void* parts[10];
    for (int i = 0; i < 10; ++i)
        parts[i] = &records[i];
    ShapeDesc box;
    const float half[3] = {1, 1, 1};
    box.SetBox(half, 3);
    EXPECT_TRUE(body->SetupWithParts(box, ShapeChildProperties{}, parts, 10, 50.0f, WorldPosition{}, Vector3{}, true));
    EXPECT_EQ(body->GetPartCount(), DeferredBody::kMaxParts);
    EXPECT_EQ(body->GetPart(7), &records[7]);
    EXPECT_EQ(body->GetPart(8), nullptr);
    EXPECT_NE(body->GetFlags() & DeferredBody::kDefaultFilterForParts, 0u);
    EXPECT_NE(body->GetFlags() & DeferredBody::kCreatePending, 0u);
    body->Release();
}

}  // namespace
