// Two-joint, three-joint and CCD solvers.
#include "host/kit/kit_ik.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kMinimumLength = 1e-6f;
constexpr int kRefinements = 3;
constexpr float kSolvedDistance = 1e-6f;

bool InRange(const Pose& pose, int32_t bone)
{
    return bone >= 0 && bone < pose.BoneCount();
}

// True when `ancestor` lies on `bone`'s parent chain (not counting the bone itself).
bool IsAncestor(const Skeleton& skeleton, int32_t ancestor, int32_t bone)
{
    for (int32_t at = skeleton.Parent(bone); at >= 0; at = skeleton.Parent(at)) {
        if (at == ancestor)
            return true;
    }
    return false;
}

Vec4 Effector(Pose& pose, const TwoJointIkSetup& setup)
{
    const QsTransform& end = pose.BoneModelSpace(setup.endBone);
    Vec4 at = end.translation + end.rotation.Rotate(setup.endBoneOffsetLS);
    at.w = 0.0f;
    return at;
}

// Rotates `bone` in model space by `delta` (children follow), blended in by `gain`.
void RotateBone(Pose& pose, int32_t bone, Quat delta, float gain)
{
    QsTransform& model = pose.AccessBoneModelSpace(bone, Propagate::Children);
    Quat target = (delta * model.rotation).Normalized();
    model.rotation = gain >= 1.0f ? target : Quat::Slerp(model.rotation, target, std::max(gain, 0.0f));
}

bool SolveTwoJoint(const TwoJointIkSetup& setup, Pose& pose)
{
    Vec4 a = pose.BoneModelSpace(setup.firstJoint).translation;
    Vec4 b = pose.BoneModelSpace(setup.secondJoint).translation;
    Vec4 c = Effector(pose, setup);
    Vec4 target = setup.endTargetMS;
    float upper = (b - a).Length3();
    float lower = (c - b).Length3();
    if (upper < kMinimumLength || lower < kMinimumLength)
        return false;
    Vec4 hinge = pose.BoneModelSpace(setup.secondJoint).rotation.Rotate(setup.hingeAxisLS).Normalized3();
    if (hinge.LengthSquared3() == 0.0f)
        return false;

    // Bend the second joint so that the effector lies at the target's distance from the first.
    float reach = std::clamp((target - a).Length3(), std::fabs(upper - lower), upper + lower);
    float wantCos = std::clamp((upper * upper + lower * lower - reach * reach) / (2.0f * upper * lower), -1.0f, 1.0f);
    // The hinge angle is pi minus the interior angle: cos(hinge) = -cos(interior).
    float hingeCos = std::clamp(-wantCos, setup.cosineMaxHingeAngle, setup.cosineMinHingeAngle);
    float want = std::acos(std::clamp(-hingeCos, -1.0f, 1.0f));
    Vec4 toUpper = a - b;
    Vec4 toLower = c - b;
    float have = std::acos(std::clamp(toUpper.Normalized3().Dot3(toLower.Normalized3()), -1.0f, 1.0f));
    Vec4 axis = toUpper.Cross(toLower);
    if (axis.Length3() < kMinimumLength * upper * lower) {
        // Straight (or folded): bend about the hinge, taken perpendicular to the upper link.
        axis = hinge - toUpper.Normalized3() * hinge.Dot3(toUpper.Normalized3());
    }
    if (axis.LengthSquared3() == 0.0f)
        return false;
    RotateBone(pose, setup.secondJoint, Quat::FromAxisAngle(axis, want - have), setup.secondJointIkGain);

    // Swing the first joint so that the effector points at the target.
    Vec4 effector = Effector(pose, setup);
    RotateBone(pose, setup.firstJoint, Quat::FromTo(effector - a, target - a), setup.firstJointIkGain);
    return true;
}

}  // namespace

bool TwoJointIk::Solve(const TwoJointIkSetup& setup, Pose& pose)
{
    const Skeleton& skeleton = pose.GetSkeleton();
    if (!InRange(pose, setup.firstJoint) || !InRange(pose, setup.secondJoint) || !InRange(pose, setup.endBone) ||
        !IsAncestor(skeleton, setup.firstJoint, setup.secondJoint) ||
        !IsAncestor(skeleton, setup.secondJoint, setup.endBone))
        return false;
    if (!setup.endTargetMS.IsFinite() || !setup.endTargetRotationMS.IsFinite() || !setup.endBoneOffsetLS.IsFinite())
        return false;
    Pose work(pose);
    if (setup.enforceEndPosition) {
        // The bend is exact for a hinge perpendicular to the chain; a few passes settle the
        // rest (and float rounding) without changing a solved chain.
        for (int pass = 0; pass < kRefinements; ++pass) {
            if (!SolveTwoJoint(setup, work))
                return false;
            if ((Effector(work, setup) - setup.endTargetMS).Length3() < kSolvedDistance)
                break;
        }
    }
    if (setup.enforceEndRotation) {
        QsTransform& end = work.AccessBoneModelSpace(setup.endBone, Propagate::Children);
        Quat target = (setup.endTargetRotationMS * setup.endBoneRotationOffsetLS.Conjugate()).Normalized();
        end.rotation = Quat::Slerp(end.rotation, target, std::clamp(setup.endJointIkGain, 0.0f, 1.0f));
    }
    pose.CopyFrom(work);
    return true;
}

ThreeJointIk::ThreeJointIk(const Setup& setup, const Pose& pose)
    : m_setup(setup), m_skeleton(&pose.GetSkeleton()), m_valid(true)
{
    for (int i = 0; i < 4; ++i) {
        if (!InRange(pose, setup.bones[i]) || (i > 0 && !IsAncestor(*m_skeleton, setup.bones[i - 1], setup.bones[i])))
            m_valid = false;
    }
}

bool ThreeJointIk::Solve(Vec4 targetMS, Pose& pose) const
{
    if (!m_valid || &pose.GetSkeleton() != m_skeleton)
        return false;
    TwoJointIkSetup two;
    two.firstJoint = m_setup.bones[0];
    two.secondJoint = m_setup.bones[2];
    two.endBone = m_setup.bones[3];
    two.hingeAxisLS = m_setup.hingeAxisLS;
    two.endTargetMS = targetMS;
    return TwoJointIk::Solve(two, pose);
}

bool CcdIk::Solve(const std::vector<CcdConstraint>& constraints, Pose& pose) const
{
    const Skeleton& skeleton = pose.GetSkeleton();
    for (const CcdConstraint& constraint : constraints) {
        if (!InRange(pose, constraint.startBone) || !InRange(pose, constraint.endBone) ||
            !IsAncestor(skeleton, constraint.startBone, constraint.endBone) || !constraint.targetMS.IsFinite())
            return false;
    }
    Pose work(pose);
    for (int32_t iteration = 0; iteration < m_iterations; ++iteration) {
        for (const CcdConstraint& constraint : constraints) {
            for (int32_t joint = skeleton.Parent(constraint.endBone); joint >= 0; joint = skeleton.Parent(joint)) {
                Vec4 at = work.BoneModelSpace(joint).translation;
                Vec4 end = work.BoneModelSpace(constraint.endBone).translation;
                RotateBone(work, joint, Quat::FromTo(end - at, constraint.targetMS - at), m_gain);
                if (joint == constraint.startBone)
                    break;
            }
        }
    }
    pose.CopyFrom(work);
    return true;
}

}  // namespace kit
