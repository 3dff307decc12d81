#include "host/kit/kit_world.h"
#include "physics/BodyContactReport.h"
#include "physics/CharacterController.h"
#include "physics/PenetrationQuery.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeBuilder.h"
#include "physics/ShapeDescs.h"
#include "physics/tests/StartedPhysicsWorlds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

// A controller kind for the tests: a dynamic capsule body made in Attach.
class TestController final : public CharacterController {
public:
    using CharacterController::CharacterController;
    bool Attach(bool addToWorld, int32_t world) override
    {
        CharacterController::Attach(addToWorld, world);
        kit::Shape* shape = m_builder->CreateShapeCached(m_desc, m_userData);
        if (shape == nullptr)
            return false;
        kit::BodyDesc body;
        body.shape = shape;
        body.userData = m_key;
        body.motion = kit::MotionType::Dynamic;
        body.mass = 80.0f;
        PhysicsWorldWriteAccess access(world);
        const bool created = m_registry->CreateBody(&m_body, m_key, world, body, addToWorld, 0);
        shape->RemoveReference();
        return created;
    }
    static CharacterController* Make(const CharacterControllerRecord& record)
    {
        return NewCharacterController<TestController>(record);
    }
};

CollisionFilter LayerZeroFilter()
{
    CollisionFilter filter;
    filter.collideWith = 1;
    return filter;
}

BodyShapeDesc BoxDesc(float x, float y, float z, float half = 0.5f, uint32_t motionKind = 1)
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kBox;
    desc.motionKind = motionKind;
    desc.position[0] = x;
    desc.position[1] = y;
    desc.position[2] = z;
    desc.mass = 100.0f;
    desc.surfaceAttribute = 7;
    desc.enabled = 1;
    desc.params.box.halfExtents[0] = desc.params.box.halfExtents[1] = desc.params.box.halfExtents[2] = half;
    return desc;
}

BodyShapeDesc ProxyDesc(float radius)
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kProxy;
    desc.motionKind = 3;
    desc.mass = 80.0f;
    desc.enabled = 1;
    desc.params.proxy.mover.shape = MoverShapeParams{MoverShapeParams::kCapsule, radius, 0.6f, 0.01f, 16};
    desc.params.proxy.mover.controllerKind = 1;
    return desc;
}

PartShapeDesc PartBoxDesc(float x)
{
    PartShapeDesc desc;
    desc.kind = PartShapeDesc::kBox;
    desc.position[0] = x;
    desc.flags = 1;
    desc.params.box.halfExtents[0] = desc.params.box.halfExtents[1] = desc.params.box.halfExtents[2] = 0.5f;
    return desc;
}

class PhysicsBodyInterfaceTest : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        SetCharacterControllerMaker(1, &TestController::Make);
        body = system->CreateBodyInterface();
        ASSERT_NE(body, nullptr);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->ReleaseBodyInterface(&body);
        SetCharacterControllerMaker(1, nullptr);
        StartedPhysicsWorlds::TearDown();
    }
    int32_t BodiesIn(int32_t world)
    {
        PhysicsWorldReadAccess access(world);
        return access.GetReader()->BodyCount();
    }
    int64_t KitBodyOf(BodyKey key)
    {
        int64_t id = -1;
        int32_t world = -1;
        body->Registry().Find(key, &id, &world);
        return id;
    }
    // Runs `operation` on a thread while this thread holds `world` shared, as a worker's cast
    // would; true when the operation waited for the reader to finish.
    bool WaitsForReaders(int32_t world, const std::function<bool()>& operation, bool* result)
    {
        std::atomic<bool> done{false};
        bool waited = false;
        std::thread worker;
        {
            PhysicsWorldReadAccess reader(world);
            worker = std::thread([&] {
                *result = operation();
                done.store(true);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            waited = !done.load();
        }
        worker.join();
        return waited && done.load();
    }

    PhysicsBodyInterface* body = nullptr;
    const BodyKey kKey = 0x1000;
};

TEST_F(PhysicsBodyInterfaceTest, AMissingKeyAnswersTheDefaults)
{
    uint8_t inWorld = 9;
    EXPECT_TRUE(body->IsInWorld(kKey, &inWorld));
    EXPECT_EQ(inWorld, 0);
    Matrix44 m;
    m.m[0][0] = 5.0f;
    EXPECT_FALSE(body->GetBodyMatrix(kKey, &m));
    const Matrix44 identity = Matrix44::Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], identity.m[r][c]) << r << c;
    Vector3 position{1, 2, 3}, angles{1, 2, 3};
    EXPECT_FALSE(body->GetBodyPose(kKey, &position, &angles));
    EXPECT_EQ(position.x + position.y + position.z + angles.x + angles.y + angles.z, 0.0f);
    uint8_t mode = 9;
    int32_t level = 9;
    EXPECT_TRUE(body->GetControllerMode(kKey, &mode));
    EXPECT_TRUE(body->GetControllerLevel(kKey, &level));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(body->HasBody(kKey));
    EXPECT_FALSE(body->RemoveFromWorld(kKey));
    EXPECT_FALSE(body->AddToWorld(kKey));
    EXPECT_FALSE(body->RemoveBody(kKey));
    EXPECT_FALSE(body->SetKeyframed(kKey, true));
    EXPECT_FALSE(body->SetBodyTransform(kKey, {}, {}, 0));
    EXPECT_FALSE(body->ApplyLinearImpulse(kKey, {1, 0, 0}));
    EXPECT_FALSE(body->SetControllerLevel(kKey, 2));
    EXPECT_FALSE(body->SetControllerBodyActive(true));
}

TEST_F(PhysicsBodyInterfaceTest, MassUpToTheLimitIsAccepted)
{
    struct Case {
        float mass;
        bool accepted;
    };
    const float limit = PhysicsBodyInterface::kMaxMass;
    const Case cases[] = {
        {limit, true},
        {std::nextafter(limit, std::numeric_limits<float>::infinity()), false},
        {std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    BodyKey key = kKey;
    for (const Case& c : cases) {
        BodyShapeDesc desc = BoxDesc(0, 5, 0, 0.5f, 3);
        desc.mass = c.mass;
        EXPECT_EQ(body->AddBody(++key, LayerZeroFilter(), desc), c.accepted) << c.mass;
        EXPECT_EQ(body->HasBody(key), c.accepted) << c.mass;
    }
    EXPECT_EQ(BodiesIn(0), 1);
}

TEST_F(PhysicsBodyInterfaceTest, BodiesGoInAndOutOfTheWorld)
{
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, 0, 0)));
    EXPECT_FALSE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(3, 0, 0)));
    EXPECT_EQ(BodiesIn(0), 1);
    uint8_t inWorld = 0;
    body->IsInWorld(kKey, &inWorld);
    EXPECT_EQ(inWorld, 1);
    EXPECT_TRUE(body->RemoveFromWorld(kKey));
    EXPECT_FALSE(body->RemoveFromWorld(kKey));
    body->IsInWorld(kKey, &inWorld);
    EXPECT_EQ(inWorld, 0);
    {
        PhysicsWorldReadAccess access(0);
        EXPECT_FALSE(access.GetReader()->IsAdded(KitBodyOf(kKey)));
    }
    EXPECT_TRUE(body->AddToWorld(kKey));
    EXPECT_FALSE(body->AddToWorld(kKey));
    PhysicsWorldReadAccess access(0);
    EXPECT_TRUE(access.GetReader()->IsAdded(KitBodyOf(kKey)));
    EXPECT_EQ(access.GetReader()->UserData(KitBodyOf(kKey)), kKey);
}

TEST_F(PhysicsBodyInterfaceTest, TransformsRoundTripAndASkewedMatrixIsRefused)
{
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(1, 2, 3, 0.5f, 2)));
    ASSERT_TRUE(body->AddBody(kKey + 1, LayerZeroFilter(), BoxDesc(0, 0, 0, 0.5f, 2)));
    ASSERT_TRUE(body->SetBodyTransform(kKey, {4, 5, 6}, {0, 0.5f, 0}, 0));
    Vector3 position, angles;
    ASSERT_TRUE(body->GetBodyPose(kKey, &position, &angles));
    EXPECT_NEAR(position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(position.z, 6.0f, 1e-5f);
    EXPECT_NEAR(angles.y, 0.5f, 1e-4f);
    Matrix44 m;
    ASSERT_TRUE(body->GetBodyMatrix(kKey, &m));
    EXPECT_NEAR(m.m[3][1], 5.0f, 1e-5f);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m.m[r][3], 0.0f);

    // Attached to the other body, then a skewed matrix: refused, attachment and place kept.
    {
        PhysicsWorldWriteAccess access(0);
        ASSERT_TRUE(access.GetWriter()->Attach(KitBodyOf(kKey), KitBodyOf(kKey + 1)));
    }
    Matrix44 skewed = m;
    skewed.m[0][1] = 0.5f;
    EXPECT_FALSE(body->SetBodyMatrix(kKey, skewed));
    {
        PhysicsWorldReadAccess access(0);
        EXPECT_EQ(access.GetReader()->AttachParent(KitBodyOf(kKey)), KitBodyOf(kKey + 1));
    }
    ASSERT_TRUE(body->GetBodyPose(kKey, &position, &angles));
    EXPECT_NEAR(position.y, 5.0f, 1e-5f);

    Matrix44 moved = m;
    moved.m[3][0] = -7.0f;
    moved.m[3][3] = 1.0f;
    EXPECT_TRUE(body->SetBodyMatrix(kKey, moved));
    ASSERT_TRUE(body->GetBodyPose(kKey, &position, &angles));
    EXPECT_NEAR(position.x, -7.0f, 1e-5f);
    PhysicsWorldReadAccess access(0);
    EXPECT_EQ(access.GetReader()->AttachParent(KitBodyOf(kKey)), KitBodyOf(kKey + 1));
}

TEST_F(PhysicsBodyInterfaceTest, MotionVelocityAndImpulses)
{
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, 10, 0, 0.5f, 3)));
    bool keyframed = true;
    ASSERT_TRUE(body->IsKeyframed(kKey, &keyframed));
    EXPECT_FALSE(keyframed);
    ASSERT_TRUE(body->SetVelocity(kKey, {1, 2, 3}, {0, 0, 0}));
    Vector3 linear, angular;
    ASSERT_TRUE(body->GetVelocity(kKey, &linear, &angular));
    EXPECT_NEAR(linear.y, 2.0f, 1e-5f);
    ASSERT_TRUE(body->ApplyLinearImpulse(kKey, {0, 100, 0}));  // mass 100: +1 m/s
    ASSERT_TRUE(body->GetVelocity(kKey, &linear, &angular));
    EXPECT_NEAR(linear.y, 3.0f, 1e-4f);
    ASSERT_TRUE(body->SetKeyframed(kKey, true));
    ASSERT_TRUE(body->IsKeyframed(kKey, &keyframed));
    EXPECT_TRUE(keyframed);
    // Out of the world the velocities are zeroed.
    ASSERT_TRUE(body->SetKeyframed(kKey, false));
    ASSERT_TRUE(body->SetVelocity(kKey, {1, 2, 3}, {0, 1, 0}));
    ASSERT_TRUE(body->RemoveFromWorld(kKey));
    ASSERT_TRUE(body->GetVelocity(kKey, &linear, &angular));
    EXPECT_EQ(linear.LengthSquared() + angular.LengthSquared(), 0.0f);
}

TEST_F(PhysicsBodyInterfaceTest, ReleaseLeavesNoBodyOrOwnerInEitherWorld)
{
    const int32_t liveBefore = system->LiveBodyInterfaces();
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, 0, 0)));
    ASSERT_TRUE(body->AddBody(kKey + 1, LayerZeroFilter(), BoxDesc(3, 0, 0)));
    ASSERT_TRUE(body->AddPartBody(kKey + 2, LayerZeroFilter(), PartBoxDesc(0)));
    ASSERT_TRUE(body->RemoveFromWorld(kKey + 1));
    EXPECT_EQ(BodiesIn(0), 2);
    EXPECT_EQ(BodiesIn(1), 1);
    EXPECT_EQ(system->BodyOwnerCount(0), 2u);
    EXPECT_EQ(system->BodyOwnerCount(1), 1u);
    {
        PhysicsWorldReadAccess access(1);
        const int64_t part = KitBodyOf(kKey + 2);
        EXPECT_NE(access.GetReader()->Flags(part) & kit::kBodyDontCollide, 0u);
        EXPECT_TRUE(access.GetReader()->IsAdded(part));
    }
    system->ReleaseBodyInterface(&body);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(system->LiveBodyInterfaces(), liveBefore - 1);
    for (int32_t world = 0; world < 2; ++world) {
        EXPECT_EQ(BodiesIn(world), 0) << world;
        EXPECT_EQ(system->BodyOwnerCount(world), 0u) << world;
    }
    system->ReleaseBodyInterface(nullptr);
}

TEST_F(PhysicsBodyInterfaceTest, RemoveBodyDestroysItInItsWorld)
{
    ASSERT_TRUE(body->AddPartBody(kKey, LayerZeroFilter(), PartBoxDesc(0)));
    EXPECT_TRUE(body->RemoveBody(kKey));
    EXPECT_FALSE(body->HasBody(kKey));
    EXPECT_EQ(BodiesIn(1), 0);
    EXPECT_EQ(system->BodyOwnerCount(1), 0u);
}

TEST_F(PhysicsBodyInterfaceTest, OverlapOwnersAndContactsOfABody)
{
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, 0, 0)));
    ASSERT_TRUE(body->AddBody(kKey + 1, LayerZeroFilter(), BoxDesc(0.8f, 0, 0)));
    ASSERT_TRUE(body->AddBody(kKey + 2, LayerZeroFilter(), BoxDesc(5, 0, 0)));
    CollisionFilter partFilter;
    partFilter.collideWith = 1ull << 16;
    ASSERT_TRUE(body->AddPartBody(kKey + 3, partFilter, PartBoxDesc(0.5f)));
    uint64_t owners[4] = {};
    PenetrationList list{0, 4, owners};
    ASSERT_TRUE(body->CollectOverlapOwners(kKey, 1, &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(owners[0], kKey + 1);
    // A mask of world 1 finds the part at the same place, and nothing is excluded there.
    ASSERT_TRUE(body->CollectOverlapOwners(kKey, 1ull << 16, &list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(owners[0], kKey + 3);
    ContactHit hits[2];
    PenetrationList contacts{0, 2, hits};
    ASSERT_TRUE(body->CollectContacts(kKey, 1, &contacts));
    ASSERT_EQ(contacts.count, 1);
    EXPECT_EQ(hits[0].owner, kKey + 1);
    contacts.count = 0;
    ASSERT_TRUE(body->CollectContactsBy({kKey, 1, 1}, &contacts));
    EXPECT_EQ(contacts.count, 1);
    EXPECT_FALSE(body->CollectOverlapOwners(kKey + 9, 1, &list));
    ASSERT_TRUE(body->RemoveFromWorld(kKey));
    EXPECT_FALSE(body->CollectOverlapOwners(kKey, 1, &list));
}

TEST_F(PhysicsBodyInterfaceTest, ControllerSettingsAreStoredForTheControllerBodyOnly)
{
    EXPECT_FALSE(body->AddBody(kKey, LayerZeroFilter(), ProxyDesc(0.029f)));
    BodyShapeDesc otherKind = ProxyDesc(0.3f);
    otherKind.params.proxy.mover.controllerKind = 2;
    EXPECT_FALSE(body->AddBody(kKey, LayerZeroFilter(), otherKind));
    EXPECT_EQ(body->Controller(), nullptr);
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), ProxyDesc(0.3f)));
    ASSERT_NE(body->Controller(), nullptr);
    EXPECT_FALSE(body->AddBody(kKey + 5, LayerZeroFilter(), ProxyDesc(0.3f)));
    ASSERT_TRUE(body->AddBody(kKey + 1, LayerZeroFilter(), BoxDesc(3, 0, 0)));

    struct LevelCase {
        int32_t given;
        int32_t stored;
    };
    for (const LevelCase& c : {LevelCase{7, 4}, LevelCase{-3, 0}, LevelCase{2, 2}}) {
        ASSERT_TRUE(body->SetControllerLevel(kKey, c.given));
        int32_t level = -1;
        body->GetControllerLevel(kKey, &level);
        EXPECT_EQ(level, c.stored) << c.given;
    }
    EXPECT_FALSE(body->SetControllerLevel(kKey + 1, 2));
    EXPECT_FALSE(body->SetControllerTuning(kKey, 1, 2.9e-6f));
    EXPECT_TRUE(body->SetControllerTuning(kKey, 1, 2.9802322e-6f));
    uint8_t grounded = 0;
    float tuning = 0.0f;
    EXPECT_TRUE(body->GetControllerTuning(kKey, &grounded, &tuning));
    EXPECT_EQ(grounded, 1);
    EXPECT_EQ(tuning, 2.9802322e-6f);
    EXPECT_FALSE(body->GetControllerTuning(kKey + 1, &grounded, &tuning));
    EXPECT_TRUE(body->SetControllerFlag(kKey, 3));
    EXPECT_EQ(body->GetControllerFlag(kKey), 3);
    EXPECT_EQ(body->GetControllerFlag(kKey + 1), 0);
    EXPECT_TRUE(body->SetControllerMode(kKey, 0));
    uint8_t mode = 9;
    body->GetControllerMode(kKey, &mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(body->Controller()->appliedMode, 0);

    // The wanted velocity of a body that is not simulated yet; rising above the tolerance.
    ASSERT_TRUE(body->SetVelocity(kKey, {0, 2e-7f, 1}, {}));
    EXPECT_EQ(body->Controller()->rising, 1);
    ASSERT_TRUE(body->SetVelocity(kKey, {0, 1e-7f, 1}, {}));
    EXPECT_EQ(body->Controller()->rising, 0);
    EXPECT_FALSE(body->ApplyLinearImpulse(kKey, {0, 1, 0}));
    bool supported = false;
    EXPECT_TRUE(body->IsControllerSupported(kKey, &supported));
    EXPECT_TRUE(supported);
    EXPECT_FALSE(body->IsControllerSupported(kKey + 1, &supported));
    EXPECT_FALSE(supported);
    SupportInfo info;
    info.surfaceAttribute = 3;
    EXPECT_FALSE(body->GetSupportInfo(kKey + 1, &info));
    EXPECT_EQ(info.surfaceAttribute, 255u);
    EXPECT_EQ(info.separation, 3.4028235e38f);
    EXPECT_TRUE(body->GetSupportInfo(kKey, &info));

    // The foot goes to the place; the capsule's centre stands half height + radius above it.
    ASSERT_TRUE(body->TeleportController(kKey, {2, 0, 0}, {}));
    Vector3 position, angles;
    ASSERT_TRUE(body->GetBodyPose(kKey, &position, &angles));
    EXPECT_NEAR(position.y, 0.9f, 1e-5f);

    ASSERT_TRUE(body->AttachToController(kKey + 1));
    EXPECT_EQ(body->AttachedCount(), 1);
    {
        PhysicsWorldReadAccess access(0);
        EXPECT_EQ(access.GetReader()->AttachParent(KitBodyOf(kKey + 1)), body->Controller()->Body());
        EXPECT_EQ(access.GetReader()->Motion(KitBodyOf(kKey + 1)), kit::MotionType::Keyframed);
    }
    EXPECT_TRUE(body->DetachFromController(kKey + 1));
    EXPECT_EQ(body->AttachedCount(), 0);

    EXPECT_TRUE(body->RemoveBody(kKey));
    EXPECT_EQ(body->Controller(), nullptr);
    EXPECT_FALSE(body->HasBody(kKey));
}

// Body creation and controller shape rebuilds change the world while workers may cast in it:
// each waits until the world's readers are done.
TEST_F(PhysicsBodyInterfaceTest, CreationAndShapeRebuildsWaitForTheWorldsReaders)
{
    bool result = false;
    EXPECT_TRUE(WaitsForReaders(0, [&] { return body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, 0, 0)); }, &result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(WaitsForReaders(1, [&] { return body->AddPartBody(kKey + 1, LayerZeroFilter(), PartBoxDesc(0)); },
                                &result));
    EXPECT_TRUE(result);

    ASSERT_TRUE(body->AddBody(kKey + 2, LayerZeroFilter(), ProxyDesc(0.3f)));
    CollisionFilter other = LayerZeroFilter();
    other.collideWith = 2;
    EXPECT_TRUE(WaitsForReaders(0, [&] { return body->SetControllerFilter(kKey + 2, other); }, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(body->Controller()->FilterWord(), other.ToFilterWord());
    EXPECT_TRUE(WaitsForReaders(0, [&] { return body->SetControllerMode(kKey + 2, 0); }, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(body->Controller()->appliedMode, 0);
    const BodyShapeDesc wider = ProxyDesc(0.35f);
    EXPECT_TRUE(WaitsForReaders(
        0, [&] { return body->ReconfigureController(kKey + 2, other, wider, Vector3(), Vector3()); }, &result));
    EXPECT_TRUE(result);
}

struct HeardContact {
    int calls = 0;
    uint32_t value = 0;
    Vector3 position;
    float distance = 0.0f;
};
HeardContact g_heard;

void HearContact(uint32_t value, const Vector3& position, float distance)
{
    ++g_heard.calls;
    g_heard.value = value;
    g_heard.position = position;
    g_heard.distance = distance;
}

TEST_F(PhysicsBodyInterfaceTest, ContactsOfTheKeyReachTheCallback)
{
    g_heard = {};
    ASSERT_TRUE(body->AddBody(kKey, LayerZeroFilter(), BoxDesc(0, -0.5f, 0, 0.5f, 1)));
    ASSERT_TRUE(body->SetContactCallback(kKey + 1, &HearContact, 77, 1));
    // Set before the body exists: the body is subscribed when it is added.
    ASSERT_TRUE(body->AddBody(kKey + 1, LayerZeroFilter(), BoxDesc(0, 0.6f, 0, 0.5f, 3)));
    for (int i = 0; i < 60; ++i) {
        PhysicsWorldWriteAccess access(0);
        ASSERT_TRUE(access.GetWritableWorld()->Step(1.0f / 60.0f));
    }
    EXPECT_GT(g_heard.calls, 0);
    EXPECT_EQ(g_heard.value, 77u);
    EXPECT_TRUE(std::isfinite(g_heard.position.y));
    EXPECT_NEAR(g_heard.position.y, 0.0f, 0.1f);
    EXPECT_LT(std::fabs(g_heard.distance), 0.1f);
}

TEST(BodyContactReportTest, AManifoldIsAveragedAndOneWithoutPointsIsSkipped)
{
    g_heard = {};
    BodyContactReport report;
    report.callback = &HearContact;
    report.value = 5;
    report.body = 11;
    kit::ContactSignalEvent started;
    started.bodies[0] = 12;
    started.bodies[1] = 11;
    BodyContactReport::OnContactSignal(&report, started);
    EXPECT_EQ(report.otherBody.load(), 12);

    kit::ManifoldEvent event;
    event.type = kit::ManifoldEvent::Type::Updated;
    event.bodies[0] = 11;
    event.bodies[1] = 12;
    event.pointCount = 0;
    BodyContactReport::OnManifold(&report, event);
    EXPECT_EQ(g_heard.calls, 0);
    EXPECT_EQ(report.otherBody.load(), 12);

    event.pointCount = 2;
    event.positions[0] = kit::Vec4(0, 1, 0);
    event.positions[1] = kit::Vec4(2, 3, 0);
    event.distances[0] = -0.1f;
    event.distances[1] = -0.3f;
    event.type = kit::ManifoldEvent::Type::Created;
    BodyContactReport::OnManifold(&report, event);
    EXPECT_EQ(g_heard.calls, 0);
    event.type = kit::ManifoldEvent::Type::Updated;
    BodyContactReport::OnManifold(&report, event);
    ASSERT_EQ(g_heard.calls, 1);
    EXPECT_EQ(g_heard.value, 5u);
    EXPECT_FLOAT_EQ(g_heard.position.x, 1.0f);
    EXPECT_FLOAT_EQ(g_heard.position.y, 2.0f);
    EXPECT_FLOAT_EQ(g_heard.distance, -0.2f);
    EXPECT_EQ(report.otherBody.load(), -1);

    // With match-other, only the remembered body's manifolds count.
    report.matchOther = 1;
    BodyContactReport::OnManifold(&report, event);
    EXPECT_EQ(g_heard.calls, 1);
}

}  // namespace
