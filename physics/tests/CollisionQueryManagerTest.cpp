#include "game/loop/GameFrameClock.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/DeferredBody.h"
#include "physics/MultiPartBody.h"
#include "physics/CollisionBody.h"
#include "physics/OverlapSweepCollector.h"
#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeDesc.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kManagerGroundWord = 1u << 14;  // world 0, layer 0
constexpr uint64_t kManagerGround = 1;

// A collision body whose children report their index as surface id and a colour of their own.
class PropertyBody final : public CollisionBody {
public:
    PropertyBody() : CollisionBody(2) {}
    uint32_t GetChildSurfaceId(uint32_t child) const override { return 100 + child; }
    uint32_t GetChildSurfaceColour(uint32_t child) const override { return 0x00112200u + child; }
    uint64_t GetChildUserValue(uint32_t child) const override { return 0xABC0u + child; }
};

class CollisionQueryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_EQ(StartPhysics(&pool), kResultOk);
        SceneNodePoolParameters parameters;
        parameters.capacity = 64;
        ASSERT_TRUE(SceneNodePool::Create(parameters));
        manager = CreateWorldObject<CollisionQueryManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->Initialize());
        // Physics space is world space until the origin moves.
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
    }
    void TearDown() override
    {
        if (manager != nullptr) {
            manager->Shutdown();
            DestroyWorldObject(manager);
        }
        for (SceneNode* node : nodes)
            node->Release();
        SceneNodePool::Destroy();
        StopPhysics();
        pool.Stop();
    }
    // A unit box at physics (x, y, z) owned by a PropertyBody; with a surface attribute it is
    // the one child of a compound whose hits report it.
    PropertyBody* AddBox(float x, float y = 0.0f, float z = 0.0f, uint32_t surface = 0, uint32_t word = kManagerGroundWord)
    {
        bodies.push_back(std::make_unique<PropertyBody>());
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        box->SetUserData(MakeShapeUserData(surface, word));
        if (surface != 0) {
            kit::CompoundInstance child;
            child.shape = box;
            kit::Shape* compound = kit::MakeCompound(&child, 1);
            compound->SetUserData(MakeShapeUserData(0, word));
            box->RemoveReference();
            box = compound;
        }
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
    // A sector node under a root at the world origin (so that its cached world matrix is
    // refreshed with the chain).
    SceneNode* Sector(float x, float y, float z)
    {
        if (root == nullptr) {
            root = SceneNodePool::Get()->CreateNode(0);
            nodes.push_back(root);
        }
        SceneNode* node = SceneNodePool::Get()->CreateNode(0);
        AttachSceneNode(root, node);
        const float at[3] = {x, y, z};
        node->SetPosition(at);
        node->UpdateWorldMatrixChain();
        nodes.push_back(node);
        return node;
    }
    WorldPosition At(SceneNode* sector, float x, float y, float z) { return WorldPosition{sector, Vector3{x, y, z}}; }

    JobWorkerPool pool;
    CollisionQueryManager* manager = nullptr;
    std::vector<std::unique_ptr<PropertyBody>> bodies;
    std::vector<SceneNode*> nodes;
    SceneNode* root = nullptr;
};

TEST_F(CollisionQueryManagerTest, CastRayWritesTheNearestHitsUpToTheListsCapacity)
{
    std::vector<PropertyBody*> placed;
    for (int i = 6; i >= 1; --i)
        placed.insert(placed.begin(), AddBox(2.0f * static_cast<float>(i)));
    SceneNode* sector = Sector(-5, 0, 0);  // the start's sector lies 5 to the left
    CollisionResults<CollisionRayHit, 4> hits;
    ASSERT_EQ(manager->CastRay(0.0f, At(sector, 5, 0, 0), {20, 0, 0}, kManagerGround, 0, 0, &hits), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].sector, sector);
        EXPECT_EQ(hits[i].body, placed[static_cast<size_t>(i)]) << i;
        // In the sector's space: the near face of box i + 1 at world x 2(i + 1) - 0.5.
        EXPECT_NEAR(hits[i].point.x, 2.0f * static_cast<float>(i + 1) - 0.5f + 5.0f, 1e-3f);
        EXPECT_NEAR(hits[i].shapePosition.x, hits[i].point.x, 1e-6f);
    }
    // A positive radius sweeps a sphere: its centre stops short of the face.
    ASSERT_EQ(manager->CastRay(0.25f, At(sector, 5, 0, 0), {20, 0, 0}, kManagerGround, 0, 0, &hits), 4);
    EXPECT_NEAR(hits[0].shapePosition.x, hits[0].point.x - 0.25f, 1e-3f);
    // Mask 0 selects no world.
    EXPECT_EQ(manager->CastRay(0.0f, At(sector, 5, 0, 0), {20, 0, 0}, 0, 0, 0, &hits), 0);
    // The bodies alone.
    CollisionResults<CollisionBody*, 8> owners;
    ASSERT_EQ(manager->CastRayBodies(0.0f, At(sector, 5, 0, 0), {20, 0, 0}, kManagerGround, 0, 0, &owners), 6);
    EXPECT_EQ(owners[5], placed[5]);
    CollisionBody* closest = nullptr;
    ASSERT_TRUE(manager->CastClosestBody(0.0f, At(sector, 5, 0, 0), {20, 0, 0}, kManagerGround, &closest));
    EXPECT_EQ(closest, placed[0]);
    EXPECT_TRUE(manager->CastAnyHit(0.0f, At(sector, 5, 0, 0), {20, 0, 0}, kManagerGround, 0));
    EXPECT_FALSE(manager->CastAnyHit(0.0f, At(sector, 5, 5, 0), {20, 0, 0}, kManagerGround, 0));
}

TEST_F(CollisionQueryManagerTest, DetailedHitsCarryTheChildPropertiesOfTheirSurface)
{
    PropertyBody* body = AddBox(3, 0, 0, 7);
    CollisionResults<CollisionDetailedHit, 2> hits;
    ASSERT_EQ(manager->CastRayDetailed(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, 0, 0, &hits), 1);
    const CollisionDetailedHit& hit = hits[0];
    EXPECT_EQ(hit.body, body);
    EXPECT_EQ(hit.surfaceAttribute, 7u);
    EXPECT_EQ(hit.surfaceId, 107u);
    EXPECT_EQ(hit.surfaceColour, 0x00112207u);  // no map loaded: no override
    EXPECT_EQ(hit.userValue, 0xABC7u);
    EXPECT_EQ(hit.vertexCount, 4);
    EXPECT_NEAR(hit.faceNormal.x, -1.0f, 1e-4f);
    CollisionDetailedHit closest;
    ASSERT_TRUE(manager->CastClosestHitDetailed(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, &closest));
    EXPECT_EQ(closest.surfaceId, 107u);
    EXPECT_NEAR(closest.point.x, 2.5f, 1e-3f);

    // From a node turned half a turn about y at x = 6: the node-local ray along +x runs to -x
    // in the parent's space; hits come back in the parent's space.
    SceneNode* parent = Sector(0, 0, 0);
    SceneNode* node = SceneNodePool::Get()->CreateNode(0);
    nodes.push_back(node);
    AttachSceneNode(parent, node);
    const float place[3] = {6, 0, 0};
    const float turn[3] = {0, 3.14159265f, 0};
    node->SetPosition(place);
    node->SetRotation(turn);
    node->UpdateWorldMatrixChain();
    ASSERT_EQ(manager->CastRayFromNode(nullptr, node, 0.0f, {0, 0, 0}, {10, 0, 0}, kManagerGround, 0, &hits), 1);
    EXPECT_EQ(hits[0].sector, parent);
    EXPECT_NEAR(hits[0].point.x, 3.5f, 1e-3f);
    EXPECT_NEAR(hits[0].faceNormal.x, 1.0f, 1e-3f);
}

TEST_F(CollisionQueryManagerTest, OverlapsOfPrimitiveShapesOnly)
{
    PropertyBody* a = AddBox(0, 0, 0, 3);
    PropertyBody* b = AddBox(1.2f, 0, 0, 4);
    AddBox(10, 0, 0);
    ShapeDesc sphere;
    ASSERT_TRUE(sphere.SetSphere(0.5f, 0));
    PlacedShape placed{sphere, At(nullptr, 0.6f, 0, 0), {}};
    CollisionResults<CollisionBody*, 4> owners;
    ASSERT_EQ(manager->QueryOverlaps(placed, kManagerGround, &owners), 2);
    EXPECT_TRUE((owners[0] == a && owners[1] == b) || (owners[0] == b && owners[1] == a));
    CollisionResults<CollisionDetailedHit, 4> contacts;
    ASSERT_EQ(manager->QueryOverlapsDetailed(placed, kManagerGround, &contacts), 2);
    EXPECT_TRUE(contacts[0].body == a || contacts[0].body == b);
    EXPECT_EQ(contacts[0].surfaceId, 100 + contacts[0].surfaceAttribute);
    // Kinds past the four primitives find nothing.
    ShapeDesc compound;
    ASSERT_TRUE(compound.SetEmptyCompound());
    placed.shape = compound;
    EXPECT_EQ(manager->QueryOverlaps(placed, kManagerGround, &owners), 0);
}

TEST_F(CollisionQueryManagerTest, WhilePausedNothingAnswersAndOutputsStayUntouched)
{
    AddBox(3);
    manager->SetSuspended(true);
    CollisionResults<CollisionRayHit, 4> hits;
    hits[0].point = {9, 9, 9};
    EXPECT_EQ(manager->CastRay(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, 0, 0, &hits), 0);
    EXPECT_EQ(hits[0].point.x, 9.0f);
    CollisionRayHit closest;
    closest.point = {9, 9, 9};
    EXPECT_FALSE(manager->CastClosestHit(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, &closest));
    EXPECT_EQ(closest.point.x, 9.0f);
    CollisionBody* body = reinterpret_cast<CollisionBody*>(uintptr_t{1});
    EXPECT_FALSE(manager->CastClosestBody(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, &body));
    EXPECT_EQ(body, reinterpret_cast<CollisionBody*>(uintptr_t{1}));
    EXPECT_FALSE(manager->CastAnyHit(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, 0));
    ShapeDesc sphere;
    sphere.SetSphere(5.0f, 0);
    CollisionResults<CollisionBody*, 4> owners;
    EXPECT_EQ(manager->QueryOverlaps(PlacedShape{sphere, At(nullptr, 0, 0, 0), {}}, kManagerGround, &owners), 0);
    manager->SetSuspended(false);
    EXPECT_TRUE(manager->CastClosestHit(0.0f, At(nullptr, 0, 0, 0), {10, 0, 0}, kManagerGround, &closest));
    EXPECT_NEAR(closest.point.x, 2.5f, 1e-3f);
}

TEST_F(CollisionQueryManagerTest, StepMovesTheOriginToTheFocus)
{
    PropertyBody* body = AddBox(50, 0, 0);
    SceneNode* focus = Sector(40, 0, 0);
    manager->SetActivationFocus(At(focus, 0, 0, 0));
    manager->StepPhysics();
    EXPECT_EQ(manager->GetRunner().originNode, focus);
    EXPECT_NEAR(g_physicsOriginPosition.x, 40.0f, 1e-4f);
    // The body keeps its world place: a ray from the focus sector finds it 10 along.
    CollisionRayHit hit;
    ASSERT_TRUE(manager->CastClosestHit(0.0f, At(focus, 0, 0, 0), {20, 0, 0}, kManagerGround, &hit));
    EXPECT_EQ(hit.body, body);
    EXPECT_NEAR(hit.point.x, 9.5f, 1e-3f);
    // Placed shapes convert through the origin: a sphere at the body's world place overlaps it.
    EXPECT_NEAR(manager->GetRunner().ToPhysicsSpace(At(nullptr, 50, 0, 0)).x, 10.0f, 1e-4f);
}

TEST(CollisionQueryCells, CellsRepeatEveryElevenAlongEachAxis)
{
    struct Case {
        int32_t kind;
        float x, z;
        uint32_t cell;
    };
    const Case cases[] = {
        {1, -1.0f, 0.0f, 78},          // 7 + 5 + 11 x 6
        {1, 0.0f, 0.0f, 7 + 6 + 66},   // o = 240.5: ix = iz = 6
        {1, 440.0f, 0.0f, 7 + 6 + 66}, // eleven cells on: the same cell
        {1, -300.0f, -300.0f, 7 + 10 + 110},  // trunc(-59.5 / 40) = -1 -> 10
        {7, 5.0f, 5.0f, 6},
        {8, 5.0f, 5.0f, 6},
        {11, 5.0f, 5.0f, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BroadPhaseCellOf(c.kind, c.x, c.z, 40.0f), c.cell) << c.kind << " " << c.x << " " << c.z;
}

}  // namespace

namespace {

TEST_F(CollisionQueryManagerTest, BodyInterfacesComeInPooledHolders)
{
    BodyInterfaceHolder* holder = manager->CreateBodyInterface();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->Get(), nullptr);
    EXPECT_EQ(manager->GetPool(CollisionQueryManager::kHolderPool).LiveCount(), 1u);
    holder->AddRef();
    holder->Release();
    EXPECT_EQ(manager->GetPool(CollisionQueryManager::kHolderPool).LiveCount(), 1u);
    holder->Release();
    EXPECT_EQ(manager->GetPool(CollisionQueryManager::kHolderPool).LiveCount(), 0u);
    // Without a holder block: null, and the body interface made for it is released again.
    manager->GetPool(CollisionQueryManager::kHolderPool).Release();
    EXPECT_EQ(manager->CreateBodyInterface(), nullptr);
    EXPECT_FALSE(PhysicsWorldSystem::Get()->HasLiveObjects());
}

}  // namespace

namespace {

TEST_F(CollisionQueryManagerTest, FrameCastsComeBackInTheStartSector)
{
    PropertyBody* body = AddBox(20, 0, 0, 3);
    SceneNode* sector = Sector(15, 0, 0);
    CollisionResults<CollisionDetailedHit, 4> hits;
    // A lying capsule (axis turned onto x) swept down onto the box from 5 above, in a sector
    // whose origin is 15 along x: the hit is 5 along in the sector, on the box's top.
    const int32_t count = manager->CastFromFrame(0.2f, 0.3f, {0, 0, 1.5707964f}, At(sector, 5, 5, 0), {0, -10, 0},
                                                 kManagerGround, 0, &hits);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hits[0].sector, sector);
    EXPECT_EQ(hits[0].body, body);
    EXPECT_NEAR(hits[0].point.y, 0.5f, 0.02f);
    EXPECT_NEAR(hits[0].point.x, 5.0f, 0.35f);
    EXPECT_NEAR(hits[0].shapePosition.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hits[0].shapePosition.y, 0.7f, 0.02f);
    EXPECT_EQ(hits[0].surfaceId, 103u);
}

}  // namespace

namespace {

TEST_F(CollisionQueryManagerTest, HoldFlagsFourAndFiveOnlyUpdateTheBroadPhase)
{
    kit::BodyId falling = kit::kInvalidBodyId;
    {
        PhysicsWorldWriteAccess access(0);
        kit::Shape* box = kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f));
        kit::BodyDesc d;
        d.shape = box;
        d.motion = kit::MotionType::Dynamic;
        d.position[1] = 10.0;
        falling = access.GetWriter()->CreateBody(d, true);
        box->RemoveReference();
    }
    DeltaTimer timer;
    timer.delta = 5000;  // 1/60 s
    PhysicsWorldSystem::Get()->SetFrameTimer(&timer);
    GameFrameClock clock;
    clock.Reset();
    g_gameFrameClock = &clock;
    auto height = [&] {
        PhysicsWorldReadAccess access(0);
        kit::BodyTransform t;
        access.GetReader()->Transform(falling, &t);
        return t.position[1];
    };
    for (uint32_t flag : {4u, 5u}) {
        clock.applied.holdFlags = 1u << flag;
        for (int i = 0; i < 5; ++i)
            manager->StepPhysics();
        EXPECT_EQ(height(), 10.0) << "held by flag " << flag;
    }
    clock.applied.holdFlags = 0;
    for (int i = 0; i < 5; ++i)
        manager->StepPhysics();
    EXPECT_LT(height(), 10.0);
    g_gameFrameClock = nullptr;
    PhysicsWorldSystem::Get()->SetFrameTimer(nullptr);
}

}  // namespace

namespace {

// A sphere hierarchy of the manager: the root at `at` with a child one unit above it.
struct SphereHierarchy {
    AttachedCollisionObject* root = nullptr;
    AttachedCollisionObject* child = nullptr;
};

TEST_F(CollisionQueryManagerTest, AHierarchySweepsTheRootsWholeDisplacementAndChildrenAddNoCast)
{
    SceneNode* sector = Sector(0, 0, 0);
    PropertyBody* passed = AddBox(-2.0f);  // between where the root was and where it is
    PropertyBody* touched = AddBox(-1.0f, 0.0f, 3.0f);  // where the child (a list-2 link) ends
    PropertyBody* atEnd = AddBox(-0.5f);                // overlapped by the root where it ends
    PropertyBody* beyond = AddBox(1.0f);   // past the end of the move
    BodyInterfaceHolder* holder = manager->CreateBodyInterface();
    ASSERT_NE(holder, nullptr);
    CollisionBodyOwner owner;
    AttachedCollisionObject* root = manager->CreateAttachedHierarchy(holder->Get(), owner);
    AttachedCollisionObject* child = manager->CreateAttachedHierarchy(holder->Get(), owner);
    ShapeDesc sphere;
    sphere.SetSphere(0.2f, 0);
    ShapeChildProperties properties;
    properties.filter.collideWith = 1;
    properties.filter.membership = 1;
    root->Setup(sphere, properties, At(sector, -3, 0, 0), Vector3{});
    child->Setup(sphere, properties, At(sector, -3, 0, 3), Vector3{});
    ASSERT_NE(root->AttachChild(child, Vector3{0, 0, 3}), 0u);
    EXPECT_EQ(manager->GetHierarchyCount(), 2u);

    DeltaTimer timer;
    timer.delta = 300;
    manager->SyncHierarchies(timer);
    EXPECT_NE(root->GetFlags() & AttachedCollisionObject::kBodyExists, 0u);
    root->SetTransform(At(sector, -1, 0, 0), Vector3{});
    manager->SyncHierarchies(timer);
    EXPECT_FLOAT_EQ(root->GetDisplacement().x, 2.0f);
    EXPECT_TRUE(root->IsMoving());
    EXPECT_FLOAT_EQ(child->GetDisplacement().x, 0.0f) << "a child moved by its parent does not sweep";
    EXPECT_FLOAT_EQ(child->GetWorldPosition().local.x, -1.0f);

    OverlapSweepCollector collector;
    const int32_t total = manager->OverlapAndSweep(root, 1, &collector);
    std::vector<CollisionBody*> found;
    for (int32_t i = 0; i < total; ++i)
        found.push_back(collector.At(i));
    EXPECT_NE(std::find(found.begin(), found.end(), passed), found.end()) << "the sweep covers the whole move";
    EXPECT_EQ(std::find(found.begin(), found.end(), beyond), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), touched), found.end()) << "what a link overlaps is never reported";
    EXPECT_NE(std::find(found.begin(), found.end(), atEnd), found.end());
    EXPECT_EQ(collector.OverlapCount(), 1) << "a body both overlapped and swept counts once, as an overlap";

    // An object that is not a sphere is not swept.
    ShapeDesc box;
    const float half[3] = {0.2f, 0.2f, 0.2f};
    box.SetBox(half, 0);
    AttachedCollisionObject* other = manager->CreateAttachedHierarchy(holder->Get(), owner);
    other->Setup(box, properties, At(sector, -2, 0, 0), Vector3{});
    manager->SyncHierarchies(timer);
    EXPECT_EQ(manager->OverlapAndSweep(other, 1, &collector), 0);
    EXPECT_EQ(manager->OverlapAndSweep(nullptr, 1, &collector), 0);

    other->Release();
    child->Release();
    root->Release();
    EXPECT_EQ(manager->GetHierarchyCount(), 0u);
    holder->Release();
}

TEST_F(CollisionQueryManagerTest, QueuedHierarchiesAreListedAtTheRegistrationPass)
{
    CollisionBodyOwner owner;
    owner.updateEachFrame = 1;
    AttachedCollisionObject* object = manager->CreateAttachedHierarchy(nullptr, owner);
    manager->UnlistHierarchy(object);
    manager->QueueForRegistration(object, 1);
    EXPECT_EQ(manager->GetHierarchyCount(), 0u);
    manager->RegisterQueuedHierarchies();
    EXPECT_EQ(manager->GetHierarchyCount(), 1u);
    EXPECT_EQ(object->ReferenceCount(), 1) << "the queue's reference is dropped";
    // Without a body interface no body is made: the object stays listed.
    DeltaTimer timer;
    manager->SyncHierarchies(timer);
    EXPECT_EQ(manager->GetHierarchyCount(), 1u);
    // An object whose only reference was the queue's goes at the pass.
    AttachedCollisionObject* dropped = manager->CreateAttachedHierarchy(nullptr, owner);
    manager->QueueForRegistration(dropped, 0);
    dropped->Release();
    manager->RegisterQueuedHierarchies();
    EXPECT_EQ(manager->GetHierarchyCount(), 1u);
    object->Release();
}

}  // namespace

TEST_F(CollisionQueryManagerTest, DynamicBodiesAndProxiesAreReadBackAfterTheStep)
{
    SceneNode* sector = Sector(0, 0, 0);
    BodyInterfaceHolder* holder = manager->CreateBodyInterface();
    ASSERT_NE(holder, nullptr);
    CollisionBodyOwner owner;
    MultiPartBody* body = manager->CreateMultiPartBody(holder->Get(), owner);
    ASSERT_NE(body, nullptr);
    body->shape.SetSphere(0.5f, 0);
    body->defaults.filter.membership = 1;
    body->position = At(sector, 0, 50, 0);
    body->flags = MultiPartBody::kCreatePending | MultiPartBody::kRebase;
    CharacterProxy* proxy = manager->CreateCharacterProxy(holder->Get(), owner);
    ASSERT_NE(proxy, nullptr);
    proxy->shape.SetCapsule(0.01f, 0.5f, 0);
    proxy->position = At(sector, 20, 0, 0);
    proxy->flags = CharacterProxy::kCreatePending;

    DeltaTimer timer;
    timer.delta = 5000;  // 1/60 s
    PhysicsWorldSystem::Get()->SetFrameTimer(&timer);
    for (int frame = 0; frame < 10; ++frame) {
        manager->SyncObjects();
        manager->StepPhysics();
        manager->ReadBackObjects();
    }
    PhysicsWorldSystem::Get()->SetFrameTimer(nullptr);
    EXPECT_TRUE(holder->Get()->HasBody(body->GetBodyKey()));
    EXPECT_LT(body->position.local.y, 50.0f) << "the body falls and its place is read back";
    EXPECT_LT(body->linearVelocity.y, 0.0f);
    EXPECT_GT(body->position.local.y, 0.0f);
    EXPECT_TRUE(holder->Get()->HasBody(proxy->GetBodyKey())) << "a 0.01 radius is made with 0.03";
    EXPECT_NEAR(proxy->position.local.x, 20.0f, 0.5f);
    EXPECT_EQ(proxy->flags & CharacterProxy::kSyncedThisFrame, 0u) << "read back after its sync";

    const BodyKey bodyKey = body->GetBodyKey();
    body->Release();
    proxy->Release();
    EXPECT_FALSE(holder->Get()->HasBody(bodyKey)) << "the last release removes the body";
    EXPECT_EQ(manager->GetMultiPartCount() + manager->GetProxyCount(), 0u);
    holder->Release();
}

TEST_F(CollisionQueryManagerTest, ThirtyThousandStreamedBodiesAreMadeAtLeast101AFrameAndActivatedByDistance)
{
    constexpr int kStreamed = 30000;
    SceneNode* sector = Sector(0, 0, 0);
    BodyInterfaceHolder* holder = manager->CreateBodyInterface();
    ASSERT_NE(holder, nullptr);
    manager->SetActivationRadius(100.0f);
    manager->SetActivationFocus(At(sector, 0, 0, 0));
    ShapeDesc box;
    const float half[3] = {0.25f, 0.25f, 0.25f};
    box.SetBox(half, 0);
    ShapeChildProperties properties;
    properties.filter.collideWith = 1;
    std::vector<DeferredBody*> streamed;
    streamed.reserve(kStreamed);
    for (int i = 0; i < kStreamed; ++i) {
        DeferredBody* body = manager->CreateQueuedBody(holder->Get(), CollisionBodyOwner{});
        ASSERT_NE(body, nullptr);
        // A 200 x 150 grid one unit apart: columns 0..199 along x.
        body->Setup(box, properties, 100.0f, At(sector, float(i % 200), 0, float(i / 200)), Vector3{});
        manager->AddToActivationList(body);
        streamed.push_back(body);
    }
    EXPECT_EQ(manager->GetCreationQueueLength(), uint32_t(kStreamed));
    int frames = 0;
    while (manager->GetCreationQueueLength() != 0) {
        const uint32_t waiting = manager->GetCreationQueueLength();
        manager->SyncObjects();
        const uint32_t made = manager->DrainCreationQueue(std::chrono::steady_clock::now() + std::chrono::microseconds(2000));
        ASSERT_GE(made, std::min<uint32_t>(101, waiting)) << "frame " << frames;
        manager->UpdateActivation();
        ++frames;
    }
    manager->SyncObjects();  // the activation changes
    EXPECT_LE(frames, kStreamed / 101 + 1);
    int made = 0;
    int inWorld = 0;
    for (int i = 0; i < kStreamed; ++i) {
        made += holder->Get()->HasBody(streamed[i]->GetBodyKey()) ? 1 : 0;
        uint8_t in = 0;
        holder->Get()->IsInWorld(streamed[i]->GetBodyKey(), &in);
        inWorld += in;
    }
    EXPECT_EQ(made, kStreamed);
    // Strictly inside the radius of 100 around the origin: x^2 + z^2 < 10000 on the grid.
    int inside = 0;
    for (int i = 0; i < kStreamed; ++i) {
        const int x = i % 200;
        const int z = i / 200;
        inside += x * x + z * z < 10000 ? 1 : 0;
    }
    EXPECT_EQ(inWorld, inside);
    EXPECT_TRUE(streamed[0]->IsLayerEnabled(CollisionQueryManager::kActivationLayer));
    EXPECT_FALSE(streamed[100]->IsLayerEnabled(CollisionQueryManager::kActivationLayer)) << "x = 100 is on the radius";

    const BodyKey first = streamed[0]->GetBodyKey();
    for (DeferredBody* body : streamed)
        manager->ReleaseBodyDeferred(holder, body, 0);
    for (DeferredBody* body : streamed)
        body->Release();
    manager->DrainReleaseQueue();
    EXPECT_FALSE(holder->Get()->HasBody(first));
    holder->Release();
}
