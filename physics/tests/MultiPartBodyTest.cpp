#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/MultiPartBody.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Logs, in order, what the synced objects ask of their body interface; a pose of its own to
// answer read-backs with (none while `poseAnswers` is false). No world behind it.
class MultiPartLogBodies final : public PhysicsBodyInterface {
public:
    MultiPartLogBodies() : PhysicsBodyInterface(nullptr, nullptr) {}
    bool AddBody(BodyKey, CollisionFilter filter, const BodyShapeDesc& desc) override
    {
        log.push_back("add");
        added.push_back(desc);
        if (desc.kind == BodyShapeDesc::kCompound)
            children.assign(desc.params.compound.children, desc.params.compound.children + desc.params.compound.childCount);
        addedFilter = filter;
        return acceptBodies;
    }
    bool RemoveBody(BodyKey) override { return Log("remove"); }
    bool AddToWorld(BodyKey) override { return Log("to world"); }
    bool RemoveFromWorld(BodyKey) override { return Log("from world"); }
    bool SetBodyTransform(BodyKey, const Vector3& position, const Vector3&, uint8_t) override
    {
        moved = position;
        return Log("transform");
    }
    bool RequestSupportCheck(BodyKey) override { return Log("support check"); }
    bool SetVelocity(BodyKey, const Vector3& linear, const Vector3& angular) override
    {
        sentLinear = linear;
        sentAngular = angular;
        return Log("velocity");
    }
    bool GetVelocity(BodyKey, Vector3* linear, Vector3* angular) override
    {
        *linear = poseLinear;
        *angular = poseAngular;
        return true;
    }
    bool GetBodyPose(BodyKey, Vector3* position, Vector3* rotation) override
    {
        if (!poseAnswers)
            return false;
        *position = posePosition;
        *rotation = poseRotation;
        return true;
    }
    bool TeleportController(BodyKey, const Vector3& position, const Vector3&) override
    {
        teleported = position;
        return Log("teleport");
    }
    bool ReconfigureController(BodyKey, const CollisionFilter&, const BodyShapeDesc& desc, const Vector3& position,
                               const Vector3&) override
    {
        added.push_back(desc);
        reconfiguredAt = position;
        return Log("reconfigure");
    }
    bool SetControllerFilter(BodyKey, const CollisionFilter&) override { return Log("filter"); }
    bool SetControllerLevel(BodyKey, int32_t level) override { return Log("level " + std::to_string(level)); }
    bool SetControllerMode(BodyKey, uint8_t mode) override { return Log("mode " + std::to_string(mode)); }
    bool SetKeyframed(BodyKey, bool keyframed) override { return Log(keyframed ? "keyframed" : "not keyframed"); }
    bool IsControllerSupported(BodyKey, bool* out) override
    {
        *out = supportAnswer;
        return supportKnown;
    }

    bool Log(const std::string& entry)
    {
        log.push_back(entry);
        return true;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    std::vector<BodyShapeDesc> added;
    std::vector<BodyShapeDesc> children;
    CollisionFilter addedFilter;
    bool acceptBodies = true;
    Vector3 moved, teleported, reconfiguredAt, sentLinear, sentAngular;
    bool poseAnswers = true;
    Vector3 posePosition, poseRotation, poseLinear, poseAngular;
    bool supportKnown = true;
    bool supportAnswer = false;
};

using Log = std::vector<std::string>;

class MultiPartBodyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.InitializePools()); }
    void TearDown() override { manager.Shutdown(); }

    MultiPartBody* Body()
    {
        MultiPartBody* body = manager.CreateMultiPartBody(&bodies, owner);
        EXPECT_NE(body, nullptr);
        body->shape.SetSphere(0.5f, 3);
        body->mass = 20.0f;
        body->position = WorldPosition{nullptr, {1, 2, 3}};
        body->flags = MultiPartBody::kCreatePending;
        return body;
    }
    CharacterProxy* Proxy()
    {
        CharacterProxy* proxy = manager.CreateCharacterProxy(&bodies, owner);
        EXPECT_NE(proxy, nullptr);
        proxy->shape.SetCapsule(0.4f, 0.5f, 0);
        proxy->position = WorldPosition{nullptr, {1, 0, 1}};
        proxy->shapeOffset = Vector3{0, 0.9f, 0};
        proxy->flags = CharacterProxy::kCreatePending;
        return proxy;
    }

    MultiPartLogBodies bodies;
    CollisionQueryManager manager;
    CollisionBodyOwner owner{5, {0, 0}, 0, nullptr, 0, 0};
};

TEST_F(MultiPartBodyTest, ABodyIsMadeDynamicWithItsMassAndGetsItsVelocities)
{
    MultiPartBody* body = Body();
    EXPECT_EQ(manager.GetMultiPartCount(), 1u);
    body->SetScale(2.0f);
    body->linearVelocity = Vector3{0, 1, 0};
    body->angularVelocity = Vector3{0, 0, 4};
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 1u);
    const BodyShapeDesc& desc = bodies.added[0];
    EXPECT_EQ(desc.kind, BodyShapeDesc::kSphere);
    EXPECT_EQ(desc.motionKind, 3u);
    EXPECT_FLOAT_EQ(desc.mass, 20.0f);
    EXPECT_FLOAT_EQ(desc.params.sphere.radius, 1.0f);
    EXPECT_FLOAT_EQ(desc.position[2], 3.0f);
    EXPECT_EQ(bodies.Take(), (Log{"add", "velocity"}));
    EXPECT_FLOAT_EQ(bodies.sentAngular.z, 4.0f);
    EXPECT_EQ(body->flags, 0u);

    // A move goes to the body with a support check; nothing else changes.
    body->position = WorldPosition{nullptr, {7, 2, 3}};
    body->flags |= MultiPartBody::kMovePending;
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"transform", "support check", "velocity"}));
    EXPECT_FLOAT_EQ(bodies.moved.x, 7.0f);

    body->Release();
    EXPECT_EQ(bodies.Take(), (Log{"remove"})) << "the last release removes the body";
    EXPECT_EQ(manager.GetMultiPartCount(), 0u);
}

TEST_F(MultiPartBodyTest, ARebuildRemovesTheBodyInOneSyncAndMakesItInTheNext)
{
    MultiPartBody* body = Body();
    manager.SyncObjects();
    bodies.Take();
    body->SetScale(3.0f);
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"remove", "velocity"}));
    EXPECT_NE(body->flags & MultiPartBody::kCreatePending, 0u);
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"add", "velocity"}));
    ASSERT_EQ(bodies.added.size(), 2u);
    EXPECT_FLOAT_EQ(bodies.added[1].params.sphere.radius, 1.5f);

    // A refused creation is not tried again until a new rebuild request.
    bodies.acceptBodies = false;
    body->flags |= MultiPartBody::kRebuildPending;
    manager.SyncObjects();
    manager.SyncObjects();
    manager.SyncObjects();
    EXPECT_EQ(bodies.added.size(), 3u);
    body->Release();
}

TEST_F(MultiPartBodyTest, ACompoundOfTenPartsIsMadeFromItsFirstEight)
{
    MultiPartBody* body = Body();
    body->shape.SetEmptyCompound();
    ShapeDesc part;
    part.SetBox(std::array<float, 3>{0.1f, 0.2f, 0.3f}.data(), 9);
    int accepted = 0;
    for (int i = 0; i < 10; ++i)
        accepted += body->AddBodyPart(part, Vector3{float(i), 0, 0}, Vector3{0, 0.5f, 0}) ? 1 : 0;
    EXPECT_EQ(accepted, 8);
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 1u);
    EXPECT_EQ(bodies.added[0].kind, BodyShapeDesc::kCompound);
    EXPECT_EQ(bodies.added[0].motionKind, 3u);
    ASSERT_EQ(bodies.children.size(), 8u);
    for (size_t i = 0; i < bodies.children.size(); ++i) {
        EXPECT_EQ(bodies.children[i].kind, BodyShapeDesc::kBox);
        EXPECT_FLOAT_EQ(bodies.children[i].position[0], float(i));
        EXPECT_FLOAT_EQ(bodies.children[i].rotation[1], 0.5f);
        EXPECT_FLOAT_EQ(bodies.children[i].params.box.halfExtents[2], 0.3f);
        EXPECT_FLOAT_EQ(bodies.children[i].mass, 20.0f);
    }
    body->Release();
}

TEST_F(MultiPartBodyTest, ABodyTakenOutOfTheWorldIsPutBackWhenWantedAndAnswersLikeItsDefaults)
{
    MultiPartBody* body = Body();
    body->defaults.surfaceId = 44;
    body->defaults.filter.group = 3;
    manager.SyncObjects();
    bodies.Take();
    body->flags |= MultiPartBody::kOutOfWorld;
    EXPECT_FALSE(body->Exists());
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"to world", "velocity"}));
    EXPECT_TRUE(body->Exists());
    EXPECT_EQ(body->GetChildSurfaceId(6), 44u);
    EXPECT_EQ(body->GetChildFilter(6).group, 3u);
    EXPECT_FLOAT_EQ(body->GetChildSurfaceValue(6), 0.0f);
    // Switched off: the body leaves the world and gets no velocity.
    body->SetLayerEnabled(2, false);
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"velocity", "from world"}));
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), Log{});
    body->Release();
}

TEST_F(MultiPartBodyTest, ReadBackTakesThePhysicsPlaceOnlyWhileTheBodyIsInTheWorld)
{
    MultiPartBody* body = Body();
    manager.SyncObjects();
    bodies.posePosition = Vector3{4, 5, 6};
    bodies.poseRotation = Vector3{0, 1, 0};
    bodies.poseLinear = Vector3{0, -2, 0};
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(body->position.local.y, 5.0f);
    EXPECT_FLOAT_EQ(body->rotation.y, 1.0f);
    EXPECT_FLOAT_EQ(body->linearVelocity.y, -2.0f);

    // A world that does not answer leaves the place; the velocities are still read.
    bodies.poseAnswers = false;
    bodies.poseLinear = Vector3{0, -3, 0};
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(body->position.local.y, 5.0f);
    EXPECT_FLOAT_EQ(body->linearVelocity.y, -3.0f);

    // Out of the world, or paused: nothing is read.
    bodies.poseAnswers = true;
    bodies.posePosition = Vector3{9, 9, 9};
    manager.SetSuspended(true);
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(body->position.local.x, 4.0f);
    manager.SetSuspended(false);
    body->flags |= MultiPartBody::kOutOfWorld;
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(body->position.local.x, 4.0f);
    body->Release();
}

TEST_F(MultiPartBodyTest, AProxyIsMadeAsAControllerAtItsShapeOffsetWithItsLimits)
{
    struct Case {
        const char* name;
        bool cylinder;
        float radius;
        float scale;
        uint32_t moverKind;
        float moverRadius;
        float half;
    };
    const Case cases[] = {
        {"thin capsule", false, 0.01f, 1.0f, MoverShapeParams::kCapsule, 0.03f, 0.5f},
        {"scaled capsule", false, 0.4f, 2.0f, MoverShapeParams::kCapsule, 0.8f, 1.0f},
        {"cylinder", true, 0.3f, 1.0f, MoverShapeParams::kCylinder, 0.3f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bodies.added.clear();
        CharacterProxy* proxy = Proxy();
        if (c.cylinder)
            proxy->shape.SetCylinder(c.radius, 0.5f, 0);
        else
            proxy->shape.SetCapsule(c.radius, 0.5f, 0);
        proxy->SetScale(c.scale);
        proxy->flags = CharacterProxy::kCreatePending | CharacterProxy::kFilterChanged | CharacterProxy::kRebuildPending;
        proxy->slopeLimit = 50.0f;
        proxy->moverKind = 2;
        manager.SyncObjects();
        ASSERT_EQ(bodies.added.size(), 1u);
        const BodyShapeDesc& desc = bodies.added[0];
        EXPECT_EQ(desc.kind, BodyShapeDesc::kProxy);
        EXPECT_EQ(desc.motionKind, 3u);
        EXPECT_EQ(desc.surfaceAttribute, 255u);
        EXPECT_FLOAT_EQ(desc.position[1], c.scale * 0.9f) << "the centre is at place + scale x offset";
        const MoverParams& mover = desc.params.proxy.mover;
        EXPECT_EQ(mover.shape.kind, c.moverKind);
        EXPECT_FLOAT_EQ(mover.shape.radius, c.moverRadius);
        EXPECT_FLOAT_EQ(mover.shape.halfHeight, c.half);
        EXPECT_FLOAT_EQ(mover.shape.convexRadius, 0.01f);
        EXPECT_EQ(mover.shape.segmentCount, 16);
        EXPECT_FLOAT_EQ(mover.slopeLimit, 50.0f);
        EXPECT_FLOAT_EQ(mover.stepHeight, 0.55f);
        EXPECT_EQ(mover.moverKind, 2);
        EXPECT_EQ(proxy->flags, CharacterProxy::kSyncedThisFrame) << "create clears filter and rebuild";
        EXPECT_EQ(bodies.Take(), (Log{"add", "level 0", "velocity"}));
        proxy->Release();
        bodies.Take();
    }
}

TEST_F(MultiPartBodyTest, AProxySyncAppliesItsRequestsInOrder)
{
    CharacterProxy* proxy = Proxy();
    manager.SyncObjects();
    bodies.Take();

    proxy->SetPlace(WorldPosition{nullptr, {3, 0, 0}}, Vector3{});
    proxy->level = 2;
    proxy->velocity = Vector3{1, 0, 0};
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"teleport", "support check", "level 2", "velocity"}));
    EXPECT_FLOAT_EQ(bodies.teleported.x, 3.0f);
    EXPECT_FLOAT_EQ(bodies.sentLinear.x, 1.0f);

    // A rebuild also carries the filter; a filter change alone refilters.
    proxy->flags |= CharacterProxy::kRebuildPending | CharacterProxy::kFilterChanged;
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"reconfigure", "level 2", "velocity"}));
    EXPECT_FLOAT_EQ(bodies.reconfiguredAt.x, 3.0f);
    EXPECT_FLOAT_EQ(bodies.added.back().position[0], 0.0f);
    proxy->flags |= CharacterProxy::kFilterChanged;
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"filter", "level 2", "velocity"}));

    // A rebuild without teleport hands the controller the place the physics has now.
    bodies.posePosition = Vector3{8, 0, 0};
    proxy->flags |= CharacterProxy::kRebuildPending | CharacterProxy::kRebuildWithoutTeleport;
    manager.SyncObjects();
    EXPECT_FLOAT_EQ(bodies.reconfiguredAt.x, 8.0f);
    bodies.Take();

    // The switches go after the activation, mode 1 while the inverted bit is clear.
    proxy->SetControllerMode(false);
    proxy->SetKeyframed(true);
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"level 2", "velocity", "mode 0", "keyframed"}));
    proxy->SetControllerMode(true);
    manager.SyncObjects();
    EXPECT_EQ(bodies.Take(), (Log{"level 2", "velocity", "mode 1"}));
    proxy->Release();
    EXPECT_EQ(bodies.Take(), (Log{"remove"}));
    EXPECT_EQ(manager.GetProxyCount(), 0u);
}

TEST_F(MultiPartBodyTest, AProxyIsReadBackOnlyAfterASyncLessItsShapeOffset)
{
    CharacterProxy* proxy = Proxy();
    bodies.posePosition = Vector3{2, 1.9f, 2};
    bodies.poseLinear = Vector3{0, 0, 5};
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(proxy->position.local.x, 1.0f) << "not synced this frame: not read back";

    proxy->SetScale(2.0f);
    manager.SyncObjects();
    bodies.supportAnswer = true;
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(proxy->position.local.x, 2.0f);
    EXPECT_FLOAT_EQ(proxy->position.local.y, 0.1f) << "physics place - scale x offset";
    EXPECT_FLOAT_EQ(proxy->velocity.z, 5.0f);
    EXPECT_TRUE(proxy->supported);
    EXPECT_EQ(proxy->flags & CharacterProxy::kSyncedThisFrame, 0u);
    bodies.posePosition = Vector3{7, 7, 7};
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(proxy->position.local.x, 2.0f) << "once per sync";

    // A world that does not know the body leaves place, velocity and support as they were.
    bodies.poseAnswers = false;
    bodies.supportAnswer = false;
    manager.SyncObjects();
    manager.ReadBackObjects();
    EXPECT_FLOAT_EQ(proxy->position.local.x, 2.0f);
    EXPECT_FLOAT_EQ(proxy->velocity.z, 5.0f);
    EXPECT_TRUE(proxy->supported);
    bodies.poseAnswers = true;

    // The support question answers true when the physics side cannot say.
    bodies.supportKnown = false;
    EXPECT_TRUE(proxy->IsSupported());
    bodies.supportKnown = true;
    bodies.supportAnswer = false;
    EXPECT_FALSE(proxy->IsSupported());
    proxy->Release();
}

TEST_F(MultiPartBodyTest, AProxysTopAndPresetFlags)
{
    CharacterProxy* proxy = Proxy();
    proxy->position = WorldPosition{nullptr, {0, 10, 0}};
    struct TopCase {
        ShapeDescKind kind;
        float top;
    };
    for (const TopCase& c : {TopCase{ShapeDescKind::Capsule, 10.9f}, TopCase{ShapeDescKind::Sphere, 10.4f},
                             TopCase{ShapeDescKind::Cylinder, 10.0f}}) {
        if (c.kind == ShapeDescKind::Capsule)
            proxy->shape.SetCapsule(0.4f, 0.5f, 0);
        else if (c.kind == ShapeDescKind::Sphere)
            proxy->shape.SetSphere(0.4f, 0);
        else
            proxy->shape.SetCylinder(0.4f, 0.5f, 0);
        EXPECT_FLOAT_EQ(proxy->GetTopPosition().local.y, c.top);
    }
    struct PresetCase {
        bool first, second, third;
        bool withoutTeleport;
    };
    for (const PresetCase& c : {PresetCase{true, true, true, false}, PresetCase{false, true, false, true},
                                PresetCase{true, false, false, false}, PresetCase{false, false, false, false}}) {
        proxy->flags = 0;
        proxy->SetFilterPreset(c.first, c.second, c.third);
        EXPECT_EQ((proxy->flags & CharacterProxy::kRebuildWithoutTeleport) != 0, c.withoutTeleport);
        EXPECT_EQ(proxy->flags & (CharacterProxy::kFilterChanged | CharacterProxy::kRebuildPending),
                  CharacterProxy::kFilterChanged | CharacterProxy::kRebuildPending);
    }
    // While its creation is pending the in-simulation bit follows the layers.
    proxy->flags = CharacterProxy::kCreatePending;
    proxy->SetLayerEnabled(3, false);
    EXPECT_EQ(proxy->GetActivationFlags() & CollisionBody::kInSimulation, 0u);
    proxy->SetLayerEnabled(3, true);
    EXPECT_NE(proxy->GetActivationFlags() & CollisionBody::kInSimulation, 0u);
    proxy->Release();
}

TEST_F(MultiPartBodyTest, TheObjectPassSyncsProxiesThenDirtyBodiesThenMultiPartBodies)
{
    MultiPartBody* body = Body();
    DeferredBody* deferred = manager.CreateDeferredBody(&bodies, owner);
    ShapeDesc box;
    box.SetBox(std::array<float, 3>{1, 1, 1}.data(), 0);
    deferred->Setup(box, ShapeChildProperties{}, 10.0f, WorldPosition{}, Vector3{});
    CharacterProxy* proxy = Proxy();
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 3u);
    EXPECT_EQ(bodies.added[0].kind, BodyShapeDesc::kProxy);
    EXPECT_EQ(bodies.added[1].kind, BodyShapeDesc::kBox);
    EXPECT_EQ(bodies.added[2].kind, BodyShapeDesc::kSphere);
    // Paused: nothing is synced.
    body->flags |= MultiPartBody::kMovePending;
    manager.SetSuspended(true);
    manager.SyncObjects();
    EXPECT_NE(body->flags & MultiPartBody::kMovePending, 0u);
    manager.SetSuspended(false);
    deferred->Release();
    proxy->Release();
    body->Release();
}

TEST_F(MultiPartBodyTest, AnEmptyPoolGivesNoBody)
{
    CollisionQueryManager unset;  // pools never set up
    EXPECT_EQ(unset.CreateMultiPartBody(&bodies, owner), nullptr);
    EXPECT_EQ(unset.CreateCharacterProxy(&bodies, owner), nullptr);
    EXPECT_EQ(unset.GetMultiPartCount(), 0u);
}

}  // namespace

namespace {

// Filter rows {content tag, group, membership offset, count, collide-with offset, count,
// entries}: the four character presets get groups 1 to 4, the height-field row 4 group 6 with
// membership 3 and collide-with 9.
class MultiPartFilterRowsTest : public MultiPartBodyTest {
protected:
    void SetUp() override
    {
        MultiPartBodyTest::SetUp();
        ASSERT_TRUE(tables.Open({static_cast<int32_t>(kCollisionFilterTable)}));
        TableWriter rows(1);
        rows.AddRow({4}, TableWriter::Record({0, 6, 24, 1, 28, 1, 3, 9}));
        rows.AddRow({58}, TableWriter::Record({0, 1, 0, 0, 0, 0}));
        rows.AddRow({61}, TableWriter::Record({0, 2, 0, 0, 0, 0}));
        rows.AddRow({72}, TableWriter::Record({0, 3, 0, 0, 0, 0}));
        rows.AddRow({74}, TableWriter::Record({0, 4, 0, 0, 0, 0}));
        ASSERT_TRUE(tables.Fill(kCollisionFilterTable, rows));
    }

    TestTableSet tables;
};

TEST_F(MultiPartFilterRowsTest, ProxyPresetsPickTheirRowAndHeightFieldsCombineRowFour)
{
    CharacterProxy* proxy = Proxy();
    struct Case {
        bool first, second, third;
        uint32_t group;
    };
    for (const Case& c : {Case{true, true, true, 4}, Case{false, true, true, 4}, Case{true, true, false, 3},
                          Case{true, false, false, 2}, Case{false, false, false, 1}}) {
        proxy->SetFilterPreset(c.first, c.second, c.third);
        EXPECT_EQ(proxy->filter.group, c.group);
        EXPECT_EQ(proxy->GetChildFilter(5).group, c.group) << "every child answers the proxy's filter";
    }
    proxy->Release();

    MultiPartBody* body = Body();
    const float offset[3] = {0, 0, 0};
    body->shape.SetHeightField(offset, 2.0f, nullptr);
    body->defaults.filter = CollisionFilter{2, 0x1, 0x2};
    manager.SyncObjects();
    ASSERT_EQ(bodies.added.size(), 1u);
    EXPECT_EQ(bodies.added[0].kind, BodyShapeDesc::kHeightField);
    EXPECT_EQ(bodies.addedFilter.group, 6u) << "row 4's group unless it is 0";
    EXPECT_EQ(bodies.addedFilter.membership, 0x1u | (1u << 3));
    EXPECT_EQ(bodies.addedFilter.collideWith, 0x2ull | (1ull << 9));
    body->Release();
}

}  // namespace
