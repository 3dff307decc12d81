#pragma once
// The kit's inverse-kinematics solvers: an analytic two-joint solve (with hinge axis, hinge
// limits and gains), a three-joint solve that approximates with the two-joint one, and cyclic
// coordinate descent. Every solver works on a copy of the pose and writes it back only when it
// reports success, so a failed solve leaves the pose as it was. Stateless apart from their
// set-up; any thread may solve its own pose.
#include "host/kit/kit_anim.h"
#include "host/kit/kit_math.h"

#include <cstdint>
#include <vector>

namespace kit {

struct TwoJointIkSetup {
    int16_t firstJoint = -1;
    int16_t secondJoint = -1;
    int16_t endBone = -1;
    // Twist bones are accepted for completeness and not moved.
    int16_t firstJointTwist = -1;
    int16_t secondJointTwist = -1;
    Vec4 hingeAxisLS{0, 0, 1};  // in the second joint's local space
    // Cosine range of the hinge angle (0 = straight); -1 and 1 leave it free.
    float cosineMaxHingeAngle = -1.0f;
    float cosineMinHingeAngle = 1.0f;
    float firstJointIkGain = 1.0f;
    float secondJointIkGain = 1.0f;
    float endJointIkGain = 1.0f;
    Vec4 endTargetMS;
    Quat endTargetRotationMS;
    Vec4 endBoneOffsetLS;           // the effector, in the end bone's space
    Quat endBoneRotationOffsetLS;   // the effector's rotation relative to the end bone
    bool enforceEndPosition = true;
    bool enforceEndRotation = false;
};

class TwoJointIk {
public:
    // False (pose untouched) when the bones do not form a chain first -> second -> end, a bone
    // has no length, the hinge axis is zero or the target is not finite. An unreachable target
    // straightens the chain toward it and still succeeds.
    static bool Solve(const TwoJointIkSetup& setup, Pose& pose);
};

// Four bones: three joints and the end bone. The analytic two-joint solve runs on the first
// and third joints; the middle joint keeps its rotation, so the first two links keep their
// ratio and angle. An approximation of a true three-joint solve.
class ThreeJointIk {
public:
    struct Setup {
        int16_t bones[4] = {-1, -1, -1, -1};
        Vec4 hingeAxisLS{0, 0, 1};  // in the third joint's local space
    };

    // `pose` gives the skeleton the bones are checked against.
    ThreeJointIk(const Setup& setup, const Pose& pose);
    bool IsValid() const { return m_valid; }
    // False (pose untouched) when the set-up is not valid for the pose's skeleton.
    bool Solve(Vec4 targetMS, Pose& pose) const;

private:
    Setup m_setup;
    const Skeleton* m_skeleton;
    bool m_valid;
};

struct CcdConstraint {
    int16_t startBone = -1;
    int16_t endBone = -1;
    Vec4 targetMS;
};

// Rotates each joint from the end bone's parent up to the start bone toward the target, a
// `gain` fraction of the way each time, for `iterations` rounds.
class CcdIk {
public:
    explicit CcdIk(int32_t iterations = 8, float gain = 0.5f) : m_iterations(iterations), m_gain(gain) {}
    // False (pose untouched) when a constraint's start bone is not an ancestor of its end bone
    // or a target is not finite.
    bool Solve(const std::vector<CcdConstraint>& constraints, Pose& pose) const;

private:
    int32_t m_iterations;
    float m_gain;
};

}  // namespace kit
