#include "host/kit/kit_ik.h"
#include "host/kit/tests/KitTestSkeletons.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace kit {
namespace {

using namespace kit::testing;

constexpr float kIkPi = 3.14159265f;

bool SameBytes(const Pose& a, const Pose& b)
{
    size_t bones = static_cast<size_t>(a.BoneCount());
    return std::memcmp(a.LocalArray().data, b.LocalArray().data, bones * sizeof(QsTransform)) == 0 &&
           std::memcmp(a.ModelArray().data, b.ModelArray().data, bones * sizeof(QsTransform)) == 0 &&
           std::memcmp(a.FlagArray().data, b.FlagArray().data, bones * 4) == 0;
}

float BoneLength(Pose& pose, int bone)
{
    return (pose.BoneModelSpace(bone).translation - pose.BoneModelSpace(bone - 1).translation).Length3();
}

TwoJointIkSetup LegSetup(Vec4 target)
{
    TwoJointIkSetup setup;
    setup.firstJoint = 1;
    setup.secondJoint = 2;
    setup.endBone = 3;
    setup.hingeAxisLS = {0, 0, 1};
    setup.endTargetMS = target;
    return setup;
}

TEST(TwoJointIkTest, ReachableTargetsAreReachedWithinTolerance)
{
    Skeleton skeleton = ChainSkeleton(4, 1.0f);
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    int solved = 0;
    while (solved < 50) {
        Vec4 offset{d(rng), d(rng), d(rng)};
        float length = offset.Length3();
        if (length < 0.2f || length > 1.0f)
            continue;
        Vec4 target = Vec4{1, 0, 0} + offset * 1.9f;  // joint 1 is at (1, 0, 0)
        Pose pose(skeleton);
        // Start bent, as a leg usually is.
        pose.AccessBoneLocalSpace(2).rotation = Quat::FromAxisAngle({0, 0, 1}, 0.4f);
        QsTransform root = pose.BoneModelSpace(0);
        ASSERT_TRUE(TwoJointIk::Solve(LegSetup(target), pose));
        EXPECT_LT((pose.BoneModelSpace(3).translation - target).Length3(), 1e-4f) << solved;
        EXPECT_NEAR(BoneLength(pose, 2), 1.0f, 1e-5f);
        EXPECT_NEAR(BoneLength(pose, 3), 1.0f, 1e-5f);
        EXPECT_EQ(std::memcmp(&pose.BoneModelSpace(0), &root, sizeof(root)), 0);
        EXPECT_TRUE(pose.IsConsistent(1e-4f));
        ++solved;
    }
}

TEST(TwoJointIkTest, AStraightChainBendsAboutItsHinge)
{
    Skeleton skeleton = ChainSkeleton(4, 1.0f);
    Pose pose(skeleton);
    ASSERT_TRUE(TwoJointIk::Solve(LegSetup({2.0f, 1.0f, 0.0f}), pose));
    EXPECT_LT((pose.BoneModelSpace(3).translation - Vec4{2, 1, 0}).Length3(), 1e-4f);
    // The knee moved within the plane perpendicular to the hinge (z).
    EXPECT_NEAR(pose.BoneModelSpace(2).translation.z, 0.0f, 1e-5f);
}

TEST(TwoJointIkTest, UnreachableTargetsStraightenTheChainTowardThem)
{
    Skeleton skeleton = ChainSkeleton(4, 1.0f);
    Pose pose(skeleton);
    pose.AccessBoneLocalSpace(2).rotation = Quat::FromAxisAngle({0, 0, 1}, 1.0f);
    Vec4 target{1.0f, 3.0f, 4.0f};
    ASSERT_TRUE(TwoJointIk::Solve(LegSetup(target), pose));
    Vec4 a = pose.BoneModelSpace(1).translation;
    Vec4 b = pose.BoneModelSpace(2).translation;
    Vec4 c = pose.BoneModelSpace(3).translation;
    EXPECT_NEAR((c - a).Length3(), 2.0f, 1e-4f);
    EXPECT_GT((b - a).Normalized3().Dot3((c - b).Normalized3()), 0.99999f);
    EXPECT_GT((c - a).Normalized3().Dot3((target - a).Normalized3()), 0.99999f);
}

TEST(TwoJointIkTest, HingeLimitsAndEndRotation)
{
    Skeleton skeleton = ChainSkeleton(4, 1.0f);
    Pose pose(skeleton);
    TwoJointIkSetup setup = LegSetup({1.5f, 0.2f, 0.0f});  // needs a sharp bend
    setup.cosineMaxHingeAngle = std::cos(kIkPi / 4);
    setup.enforceEndRotation = true;
    setup.endTargetRotationMS = Quat::FromAxisAngle({0, 1, 0}, 0.5f);
    ASSERT_TRUE(TwoJointIk::Solve(setup, pose));
    Vec4 a = pose.BoneModelSpace(1).translation;
    Vec4 b = pose.BoneModelSpace(2).translation;
    Vec4 c = pose.BoneModelSpace(3).translation;
    float hinge = std::acos((b - a).Normalized3().Dot3((c - b).Normalized3()));
    EXPECT_NEAR(hinge, kIkPi / 4, 1e-3f);
    Quat end = pose.BoneModelSpace(3).rotation;
    EXPECT_GT(std::fabs(end.Dot(setup.endTargetRotationMS)), 0.99999f);
}

TEST(TwoJointIkTest, FailuresLeaveThePoseUntouched)
{
    Skeleton skeleton = ChainSkeleton(4, 1.0f);
    Pose pose(skeleton);
    pose.AccessBoneLocalSpace(2).rotation = Quat::FromAxisAngle({0, 0, 1}, 0.4f);
    Pose before(pose);
    TwoJointIkSetup notAChain = LegSetup({1, 1, 0});
    notAChain.endBone = 1;
    TwoJointIkSetup outOfRange = LegSetup({1, 1, 0});
    outOfRange.secondJoint = 9;
    TwoJointIkSetup nanTarget = LegSetup({std::nanf(""), 0, 0});
    TwoJointIkSetup zeroHinge = LegSetup({1, 1, 0});
    zeroHinge.hingeAxisLS = {};
    for (const TwoJointIkSetup& setup : {notAChain, outOfRange, nanTarget, zeroHinge}) {
        EXPECT_FALSE(TwoJointIk::Solve(setup, pose));
        EXPECT_TRUE(SameBytes(pose, before));
    }
    // A bone without length.
    Skeleton folded = Skeleton::Make("folded", {"a", "b", "c", "d"}, {-1, 0, 1, 2},
                                     {QsTransform(), QsTransform(), QsTransform(), QsTransform::Make({1, 0, 0}, {})});
    Pose foldedPose(folded);
    Pose foldedBefore(foldedPose);
    EXPECT_FALSE(TwoJointIk::Solve(LegSetup({0, 1, 0}), foldedPose));
    EXPECT_TRUE(SameBytes(foldedPose, foldedBefore));
}

TEST(ThreeJointIkTest, ReachesWithTheMiddleJointKeptAndRefusesABadSetup)
{
    Skeleton skeleton = ChainSkeleton(5, 1.0f);
    Pose pose(skeleton);
    pose.AccessBoneLocalSpace(2).rotation = Quat::FromAxisAngle({0, 0, 1}, 0.3f);
    pose.AccessBoneLocalSpace(3).rotation = Quat::FromAxisAngle({0, 0, 1}, 0.3f);
    ThreeJointIk::Setup setup;
    setup.bones[0] = 1;
    setup.bones[1] = 2;
    setup.bones[2] = 3;
    setup.bones[3] = 4;
    ThreeJointIk solver(setup, pose);
    ASSERT_TRUE(solver.IsValid());
    Quat middle = pose.BoneLocalSpace(2).rotation;
    Vec4 target{2.5f, 1.5f, 0.5f};
    ASSERT_TRUE(solver.Solve(target, pose));
    EXPECT_LT((pose.BoneModelSpace(4).translation - target).Length3(), 1e-4f);
    EXPECT_GT(std::fabs(pose.BoneLocalSpace(2).rotation.Dot(middle)), 0.99999f);

    setup.bones[1] = 0;  // not a chain
    ThreeJointIk bad(setup, pose);
    EXPECT_FALSE(bad.IsValid());
    Pose before(pose);
    EXPECT_FALSE(bad.Solve(target, pose));
    EXPECT_TRUE(SameBytes(pose, before));
}

TEST(CcdIkTest, ConvergesTowardTheTargetAndRefusesBrokenChains)
{
    Skeleton skeleton = ChainSkeleton(5, 1.0f);
    Vec4 target{1.5f, 2.0f, 0.5f};
    std::vector<CcdConstraint> constraints = {{0, 4, target}};
    Pose pose(skeleton);
    float start = (pose.BoneModelSpace(4).translation - target).Length3();
    ASSERT_TRUE(CcdIk().Solve(constraints, pose));
    float after = (pose.BoneModelSpace(4).translation - target).Length3();
    EXPECT_LT(after, start * 0.25f);
    for (int b = 1; b < 5; ++b)
        EXPECT_NEAR(BoneLength(pose, b), 1.0f, 1e-5f);

    Pose full(skeleton);
    ASSERT_TRUE(CcdIk(200, 1.0f).Solve(constraints, full));
    EXPECT_LT((full.BoneModelSpace(4).translation - target).Length3(), 1e-4f);

    Pose before(pose);
    EXPECT_FALSE(CcdIk().Solve({{3, 1, target}}, pose));
    EXPECT_FALSE(CcdIk().Solve({{0, 4, {std::nanf(""), 0, 0}}}, pose));
    EXPECT_TRUE(SameBytes(pose, before));
}

}  // namespace
}  // namespace kit
