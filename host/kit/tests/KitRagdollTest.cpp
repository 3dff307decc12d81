// Ragdolls: creation and its refusals, limits under a fall, motors, the motor controller and
// poses both ways.
#include "host/kit/kit_ragdoll.h"

#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"
#include "host/kit/kit_world_native.h"
#include "host/kit/tests/KitTestNumbers.h"
#include "host/kit/tests/KitTestSkeletons.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace kit {
namespace {

constexpr float kBoneLength = 0.4f;

// A chain of capsules along the bones of `ChainSkeleton(bones, kBoneLength)`: each body lies
// along its bone, each joint sits at the child bone's origin with x along the chain.
RagdollData ChainRagdoll(int bones, const RagdollJointLimits& limits)
{
    RagdollData data;
    // Capsules are made along y; turn y onto x and put the body halfway along its bone.
    const QsTransform localFrame =
        QsTransform::Make(Vec4(0.5f * kBoneLength, 0, 0), Quat::FromAxisAngle(Vec4(0, 0, 1), -1.5707963f));
    for (int i = 0; i < bones; ++i) {
        RagdollBodyData b;
        b.bone = static_cast<int16_t>(i);
        b.shape.kind = ShapeKind::Capsule;
        b.shape.a = Vec4(0, -0.12f, 0);
        b.shape.b = Vec4(0, 0.12f, 0);
        b.shape.radius = 0.06f;
        b.mass = 2.0f;
        b.localFrame = localFrame;
        data.bodies.push_back(b);
    }
    for (int i = 1; i < bones; ++i) {
        RagdollJointData j;
        j.parent = static_cast<int16_t>(i - 1);
        j.child = static_cast<int16_t>(i);
        j.parentFrame = QsTransform::Mul(localFrame.Inverse(), QsTransform::Make(Vec4(kBoneLength, 0, 0), Quat()));
        j.childFrame = localFrame.Inverse();
        j.twistMin = limits.twistMin;
        j.twistMax = limits.twistMax;
        j.planeMin = limits.planeMin;
        j.planeMax = limits.planeMax;
        j.cone = limits.cone;
        data.joints.push_back(j);
    }
    return data;
}

struct RagdollWorld {
    explicit RagdollWorld(WorldDesc desc = {})
    {
        world = World::Create(desc);
        ground = ShapeRef::Adopt(MakeBox(Vec4(20, 1, 20)));
        BodyDesc d;
        d.shape = ground.Get();
        d.position[1] = -1.0;
        world->GetWriter().CreateBody(d, true);
    }
    std::unique_ptr<World> world;
    ShapeRef ground;
};

const RagdollJointLimits kLimits{-0.3f, 0.4f, -0.2f, 0.35f, 0.6f};

TEST(KitRagdoll, CreateMakesBodiesOutOfTheWorldAndCountsThem)
{
    RagdollWorld w;
    const RagdollData data = ChainRagdoll(4, kLimits);
    EXPECT_EQ(Ragdoll::BodiesNeeded(data), 4);
    EXPECT_EQ(Ragdoll::ConstraintsNeeded(data), 3);
    const Reader& reader = w.world->GetReader();
    const int bodies = reader.BodyCount();
    std::unique_ptr<Ragdoll> ragdoll = Ragdoll::Create(*w.world, data, 3);
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->BodyCount(), 4);
    EXPECT_EQ(ragdoll->JointCount(), 3);
    EXPECT_EQ(reader.BodyCount(), bodies + 4);
    EXPECT_EQ(reader.ConstraintCount(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(reader.IsAdded(ragdoll->Body(i)));
        EXPECT_EQ(ragdoll->BodyOfBone(i), i);
        EXPECT_EQ(ragdoll->JointOfBody(i), i - 1);
    }
    EXPECT_EQ(ragdoll->Joint(1).ParentBody(), 1);
    EXPECT_FLOAT_EQ(ragdoll->Joint(0).Limits().cone, 0.6f);
    // The bodies start where their joints are at rest.
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(ragdoll->Joint(j).RelativeRotation().Angle(), 0.0f, 1e-3f);

    EXPECT_TRUE(ragdoll->AddToWorld());
    EXPECT_FALSE(ragdoll->AddToWorld());
    EXPECT_TRUE(reader.IsAdded(ragdoll->Body(2)));
    EXPECT_TRUE(ragdoll->RemoveFromWorld());
    EXPECT_FALSE(reader.IsAdded(ragdoll->Body(2)));
    ragdoll.reset();
    EXPECT_EQ(reader.BodyCount(), bodies);
    EXPECT_EQ(reader.ConstraintCount(), 0);
}

TEST(KitRagdoll, JoinedBodiesNeverCollide)
{
    WorldDesc desc;
    desc.gravity = Vec4();
    RagdollWorld w(desc);
    // Capsules longer than their bones: neighbours overlap at every joint (others do not).
    RagdollData data = ChainRagdoll(4, kLimits);
    for (RagdollBodyData& b : data.bodies) {
        b.shape.a = Vec4(0, -0.2f, 0);
        b.shape.b = Vec4(0, 0.2f, 0);
        b.shape.radius = 0.08f;
    }
    std::unique_ptr<Ragdoll> ragdoll = Ragdoll::Create(*w.world, data);
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->AddToWorld();
    for (int step = 0; step < 10; ++step)
        ASSERT_TRUE(w.world->Step(1.0f / 60.0f));
    // Contacts with the ground (slot 0) are expected; none between the ragdoll's bodies.
    btCollisionDispatcher& d = w.world->Native().dispatcher;
    int ragdollPairs = 0;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
        if (m.getBody0()->getUserIndex() != 0 && m.getBody1()->getUserIndex() != 0)
            ragdollPairs += m.getNumContacts();
    }
    EXPECT_EQ(ragdollPairs, 0);
}

TEST(KitRagdoll, BadDataOrAFullWorldLeavesNothingBehind)
{
    RagdollWorld w;
    const Reader& reader = w.world->GetReader();
    const int bodies = reader.BodyCount();
    const int motions = reader.MotionCount();
    struct Case {
        const char* what;
        void (*spoil)(RagdollData&);
    };
    const Case cases[] = {
        {"a body without a bone", [](RagdollData& d) { d.bodies[2].bone = -1; }},
        {"two bodies on one bone", [](RagdollData& d) { d.bodies[2].bone = 1; }},
        {"a joint naming a missing body", [](RagdollData& d) { d.joints[1].child = 7; }},
        {"a joint naming a missing parent", [](RagdollData& d) { d.joints[0].parent = -1; }},
        {"a body joined to itself", [](RagdollData& d) { d.joints[0].parent = d.joints[0].child; }},
        {"a body with two parents", [](RagdollData& d) { d.joints[1].child = 1; }},
        {"a shape that cannot be made", [](RagdollData& d) { d.bodies[3].shape.radius = -1.0f; }},
        {"no mass", [](RagdollData& d) { d.bodies[0].mass = 0.0f; }},
        {"non-finite limits", [](RagdollData& d) { d.joints[2].cone = kNaN; }},
        {"no bodies", [](RagdollData& d) { d.bodies.clear(); d.joints.clear(); }},
    };
    for (const Case& c : cases) {
        RagdollData data = ChainRagdoll(4, kLimits);
        c.spoil(data);
        EXPECT_EQ(Ragdoll::Create(*w.world, data), nullptr) << c.what;
        EXPECT_EQ(reader.BodyCount(), bodies) << c.what;
        EXPECT_EQ(reader.MotionCount(), motions) << c.what;
        EXPECT_EQ(reader.ConstraintCount(), 0) << c.what;
    }
    // A bone beyond the skeleton's.
    const Skeleton skeleton = testing::ChainSkeleton(3, kBoneLength);
    EXPECT_EQ(Ragdoll::Create(*w.world, ChainRagdoll(4, kLimits), 0, &skeleton), nullptr);
    EXPECT_NE(Ragdoll::Create(*w.world, ChainRagdoll(3, kLimits), 0, &skeleton), nullptr);
}

TEST(KitRagdoll, AWorldOneShortRefusesIt)
{
    const RagdollData data = ChainRagdoll(4, kLimits);
    struct Case {
        const char* what;
        int32_t bodies, motions, constraints;
        bool accepted;
    };
    // The ground takes one body; motions count the non-static bodies plus one.
    const Case cases[] = {
        {"exact room", 5, 5, 3, true},
        {"one body short", 4, 5, 3, false},
        {"one motion short", 5, 4, 3, false},
        {"one constraint short", 5, 5, 2, false},
    };
    for (const Case& c : cases) {
        WorldDesc desc;
        desc.bodyCapacity = c.bodies;
        desc.motionCapacity = c.motions;
        desc.constraintCapacity = c.constraints;
        RagdollWorld w(desc);
        std::unique_ptr<Ragdoll> ragdoll = Ragdoll::Create(*w.world, data);
        EXPECT_EQ(ragdoll != nullptr, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(w.world->GetReader().BodyCount(), 1) << c.what;
        }
    }
}

TEST(KitRagdoll, AFallingRagdollKeepsItsJointsWithinTheirLimits)
{
    for (unsigned seed : {7u, 8u, 9u}) {
        RagdollWorld w;
        std::unique_ptr<Ragdoll> ragdoll = Ragdoll::Create(*w.world, ChainRagdoll(6, kLimits));
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_TRUE(ragdoll->AddToWorld());
        // Lift it a metre and let it fall, each body turning its own way.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-1.5f, 1.5f);
        Writer& writer = w.world->GetWriter();
        for (int i = 0; i < ragdoll->BodyCount(); ++i) {
            BodyTransform t;
            writer.Transform(ragdoll->Body(i), &t);
            t.position[1] += 1.0;
            writer.SetTransform(ragdoll->Body(i), t.position, t.rotation);
            writer.SetVelocity(ragdoll->Body(i), Vec4(1.0f, 0.0f, 0.5f), Vec4(d(rng), d(rng), d(rng)));
        }
        float worst = 0.0f;
        for (int step = 0; step < 120; ++step) {
            ASSERT_TRUE(w.world->Step(1.0f / 60.0f));
            for (int j = 0; j < ragdoll->JointCount(); ++j) {
                const RagdollJoint& joint = ragdoll->Joint(j);
                const float twist = joint.TwistAngle();
                EXPECT_EQ(twist, joint.AxisAngle(0));
                const float swing = joint.AxisAngle(1);
                const float tilt = joint.AxisAngle(2);
                const float over[] = {twist - kLimits.twistMax, kLimits.twistMin - twist,
                                      std::fabs(swing) - kLimits.cone, tilt - kLimits.planeMax,
                                      kLimits.planeMin - tilt};
                for (float o : over)
                    worst = std::max(worst, o);
            }
        }
        EXPECT_LE(worst, 2.0f * kDegree) << "seed " << seed << ", degrees beyond a limit: " << worst / kDegree;
        BodyTransform root;
        w.world->GetReader().Transform(ragdoll->Body(0), &root);
        EXPECT_LT(root.position[1], 0.5);  // it did fall
    }
}

// Two bodies without gravity, the parent held still by a huge mass.
struct MotorRig {
    MotorRig()
    {
        WorldDesc desc;
        desc.gravity = Vec4();
        world = World::Create(desc);
        RagdollData data = ChainRagdoll(2, RagdollJointLimits{-1.2f, 1.2f, 0.0f, 0.0f, 1.2f});
        data.bodies[0].mass = 1.0e6f;
        ragdoll = Ragdoll::Create(*world, data);
        ragdoll->AddToWorld();
    }
    std::unique_ptr<World> world;
    std::unique_ptr<Ragdoll> ragdoll;
};

TEST(KitRagdoll, AServoReachesItsTarget)
{
    MotorRig rig;
    RagdollJoint& joint = rig.ragdoll->Joint(0);
    PositionMotor* motor = PositionMotor::Create();
    motor->maxForce = 200.0f;
    motor->tau = 0.8f;
    for (int axis = 0; axis < 3; ++axis)
        ASSERT_TRUE(joint.SetMotor(axis, motor));
    motor->RemoveReference();  // the joint holds it
    EXPECT_EQ(joint.MotorTypeOf(1), MotorType::Position);
    EXPECT_EQ(motor->ReferenceCount(), 3);
    const Quat target = Quat::FromEuler(0.3f, 0.2f, -0.4f);
    joint.SetMotorTarget(target);
    for (int step = 0; step < 120; ++step)
        ASSERT_TRUE(rig.world->Step(1.0f / 60.0f));
    const float off = (joint.RelativeRotation().Conjugate() * target).Angle();
    EXPECT_LT(off, 5.0f * kDegree);
}

TEST(KitRagdoll, MotorForcesActAsSet)
{
    // The same target under a ramp from no force to full force, against a weak motor.
    auto run = [](float (*force)(int step)) {
        MotorRig rig;
        RagdollJoint& joint = rig.ragdoll->Joint(0);
        PositionMotor* motor = PositionMotor::Create();
        for (int axis = 0; axis < 3; ++axis)
            joint.SetMotor(axis, motor);
        joint.SetMotorTarget(Quat::FromAxisAngle(Vec4(0, 0, 1), 0.8f));
        std::vector<float> angles;
        for (int step = 0; step < 60; ++step) {
            motor->maxForce = force(step);
            rig.world->Step(1.0f / 60.0f);
            angles.push_back(joint.RelativeRotation().Angle());
        }
        motor->RemoveReference();
        return angles;
    };
    const std::vector<float> ramp = run([](int step) { return step < 3 ? 0.0f : std::min(1.0f, (step - 3) / 3.0f) * 100.0f; });
    const std::vector<float> weak = run([](int) { return 0.01f; });
    EXPECT_NEAR(ramp[2], 0.0f, 1e-4f);  // no force yet: no motion
    EXPECT_GT(ramp[59], 0.7f);
    EXPECT_LT(weak[59], 0.1f);
    // Velocity motors with a force hold a joint still (friction); without, it swings on.
    MotorRig rig;
    RagdollJoint& joint = rig.ragdoll->Joint(0);
    VelocityMotor* friction = VelocityMotor::Create(0.0f, 100.0f);
    EXPECT_EQ(friction->Type(), MotorType::Velocity);
    for (int axis = 0; axis < 3; ++axis)
        joint.SetMotor(axis, friction);
    friction->RemoveReference();
    rig.world->GetWriter().SetVelocity(rig.ragdoll->Body(1), Vec4(), Vec4(0, 0, 3));
    for (int step = 0; step < 30; ++step)
        rig.world->Step(1.0f / 60.0f);
    EXPECT_LT(joint.RelativeRotation().Angle(), 0.1f);
    for (int axis = 0; axis < 3; ++axis)
        joint.SetMotor(axis, nullptr);
    EXPECT_EQ(joint.MotorTypeOf(0), MotorType::None);
}

TEST(KitRagdoll, TheMotorControllerDrivesTowardATargetPose)
{
    MotorRig rig;
    std::unique_ptr<MotorController> controller = MotorController::Create(*rig.ragdoll);
    ASSERT_NE(controller, nullptr);
    controller->SetParam0(3.0f);
    EXPECT_EQ(controller->Param0(), 1.0f);
    controller->SetParam0(-1.0f);
    EXPECT_EQ(controller->Param0(), 0.0f);
    controller->SetParam0(1.0f);
    PositionMotor* motor = PositionMotor::Create();
    motor->maxForce = 200.0f;
    for (int axis = 0; axis < 3; ++axis)
        rig.ragdoll->Joint(0).SetMotor(axis, motor);
    motor->RemoveReference();
    ASSERT_EQ(controller->TargetPose().size(), 2u);
    // Bone 1 bent about the chain's own z: the joint (x along the chain) bends the same way.
    const Quat bend = Quat::FromAxisAngle(Vec4(0, 0, 1), 0.5f);
    controller->TargetPose()[1] = QsTransform::Make(Vec4(kBoneLength, 0, 0), bend);
    controller->Drive();
    const Quat target = rig.ragdoll->Joint(0).MotorTarget();
    EXPECT_NEAR(target.Angle(), 0.5f, 1e-4f);
    for (int step = 0; step < 120; ++step)
        rig.world->Step(1.0f / 60.0f);
    EXPECT_LT((rig.ragdoll->Joint(0).RelativeRotation().Conjugate() * target).Angle(), 5.0f * kDegree);

    RagdollWorld lone;
    RagdollData single = ChainRagdoll(1, kLimits);
    std::unique_ptr<Ragdoll> noJoints = Ragdoll::Create(*lone.world, single);
    ASSERT_NE(noJoints, nullptr);
    EXPECT_EQ(MotorController::Create(*noJoints), nullptr);
}

TEST(KitRagdoll, WrittenPosesReadBackAndVelocitiesCarryTheBodies)
{
    RagdollWorld w;
    const Skeleton skeleton = testing::ChainSkeleton(4, kBoneLength);
    std::unique_ptr<Ragdoll> ragdoll = Ragdoll::Create(*w.world, ChainRagdoll(4, kLimits), 0, &skeleton);
    ASSERT_NE(ragdoll, nullptr);
    Pose pose(skeleton);
    std::mt19937 rng(3);
    for (int bone = 0; bone < 4; ++bone) {
        QsTransform local = testing::RandomTransform(rng, 0.5f);
        pose.SetBoneLocalSpace(bone, local);
    }
    Pose before(skeleton);
    ASSERT_TRUE(ragdoll->ReadModelPose(before));
    const float dt = 0.1f;
    ASSERT_TRUE(ragdoll->WriteModelPose(pose, &dt));
    Pose back(skeleton);
    ASSERT_TRUE(ragdoll->ReadModelPose(back));
    for (int bone = 0; bone < 4; ++bone) {
        const QsTransform& a = pose.BoneModelSpace(bone);
        const QsTransform& b = back.BoneModelSpace(bone);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.translation[k], b.translation[k], 1e-4f) << bone;
        const float sign = a.rotation.Dot(b.rotation) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(a.rotation.x, sign * b.rotation.x, 1e-4f) << bone;
        EXPECT_NEAR(a.rotation.y, sign * b.rotation.y, 1e-4f) << bone;
        EXPECT_NEAR(a.rotation.z, sign * b.rotation.z, 1e-4f) << bone;
        EXPECT_NEAR(a.rotation.w, sign * b.rotation.w, 1e-4f) << bone;
        // The velocity carries the body from where it was to there in dt.
        Vec4 linear, angular;
        w.world->GetReader().Velocity(ragdoll->Body(bone), &linear, &angular);
        const QsTransform bodyBefore = QsTransform::Mul(before.BoneModelSpace(bone), ragdoll->BodyLocalFrame(bone));
        const QsTransform bodyAfter = QsTransform::Mul(a, ragdoll->BodyLocalFrame(bone));
        const Vec4 expected = (bodyAfter.translation - bodyBefore.translation) * (1.0f / dt);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(linear[k], expected[k], 1e-3f) << bone;
    }
    const Skeleton two = testing::ChainSkeleton(2, kBoneLength);
    Pose small(two);
    EXPECT_FALSE(ragdoll->ReadModelPose(small));
    EXPECT_FALSE(ragdoll->WriteModelPose(small));
    const float zero = 0.0f;
    EXPECT_FALSE(ragdoll->WriteModelPose(pose, &zero));
}

}  // namespace
}  // namespace kit
