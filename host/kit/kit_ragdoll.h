#pragma once
// Ragdolls of the kit: one body per ragdoll bone, joined by ragdoll joints with twist, cone
// and plane limits and three motor slots each; the motors (position servos and velocity
// motors) and the motor controller that drives a ragdoll toward a target pose.
//
// A `Ragdoll` belongs to the world it was made in and must be destroyed before it. Its
// operations change the world: call them with the world's exclusive access (never during a
// step or a query). Motors are reference counted and may be shared by several joints.
// Limits are angles in radians in the joint's frames: x is the twist axis, y the plane axis,
// z = x cross y. The twist limits turn about x; the cone bounds the swing of the twist axis
// about y and z; the plane limits bound its tilt toward the plane axis (about z).
#include "host/kit/kit_math.h"
#include "host/kit/kit_runtime.h"
#include "host/kit/kit_world.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

struct RagdollData;
class Pose;
class Skeleton;

enum class MotorType : uint8_t { None = 0, Position = 1, Velocity = 2 };

// The kit's ragdoll adjustments, accepted for the callers: the data stays as loaded.
inline void AdjustRagdollData(RagdollData& data, float first, float second = 0.0f)
{
    (void)data;
    (void)first;
    (void)second;
}

// A joint motor. Values are read by the joints that hold it before every step.
class ConstraintMotor : public RefCounted {
public:
    MotorType Type() const { return m_type; }
    float minForce = 0.0f;
    float maxForce = 100.0f;
    float tau = 1.0f;

protected:
    explicit ConstraintMotor(MotorType type) : m_type(type) {}

private:
    MotorType m_type;
};

// A servo toward the joint's motor target. Its speed toward the target is
// `proportionalRecoveryVelocity` x the angle still to go + `constantRecoveryVelocity`
// (radians per second); its force is bounded by `maxForce`. `tau` sets how hard the servo
// corrects; `damping` is kept for the callers (the servo has no spring to damp).
class PositionMotor final : public ConstraintMotor {
public:
    static PositionMotor* Create() { return new PositionMotor(); }
    float damping = 1.0f;
    float proportionalRecoveryVelocity = 2.0f;
    float constantRecoveryVelocity = 1.0f;

private:
    PositionMotor() : ConstraintMotor(MotorType::Position) {}
};

// Holds the joint's relative angular velocity at `targetVelocity` (0: joint friction) with at
// most `maxForce`.
class VelocityMotor final : public ConstraintMotor {
public:
    static VelocityMotor* Create(float targetVelocity = 0.0f, float maxForce = 100.0f)
    {
        return new VelocityMotor(targetVelocity, maxForce);
    }
    float targetVelocity = 0.0f;
    // Stored for the callers; the motor always drives toward `targetVelocity`.
    bool velocityFromTarget = false;

private:
    VelocityMotor(float velocity, float force) : ConstraintMotor(MotorType::Velocity)
    {
        targetVelocity = velocity;
        maxForce = force;
    }
};

struct RagdollJointLimits {
    float twistMin = 0.0f;
    float twistMax = 0.0f;
    float planeMin = 0.0f;
    float planeMax = 0.0f;
    float cone = 0.0f;  // pi or more: no cone
};

struct RagdollJointNative;

// One joint of a ragdoll: a parent and a child body, its frame in each, limits and motors.
class RagdollJoint {
public:
    RagdollJoint(const RagdollJoint&) = delete;
    RagdollJoint& operator=(const RagdollJoint&) = delete;
    ~RagdollJoint();

    int ParentBody() const { return m_parent; }
    int ChildBody() const { return m_child; }

    const RagdollJointLimits& Limits() const { return m_limits; }
    // Non-finite values are refused. A twist range given out of order is swapped.
    bool SetLimits(const RagdollJointLimits& limits);
    // How hard the limits push back, 0..1 (per limit: twist, cone, plane).
    void SetLimitTauFactors(float twist, float cone, float plane);
    float TwistTauFactor() const { return m_tau[0]; }
    float ConeTauFactor() const { return m_tau[1]; }
    float PlaneTauFactor() const { return m_tau[2]; }

    // The joint's axes in world space (twist, plane, and their cross product), as carried by
    // the parent body; and the pivot in the child body's space.
    Vec4 TwistAxis() const;
    Vec4 PlaneAxis() const;
    Vec4 PivotInChild() const { return m_childFrame.translation; }
    QsTransform ParentFrame() const { return m_parentFrame; }
    QsTransform ChildFrame() const { return m_childFrame; }
    // The child's twist about the twist axis relative to the parent, radians in (-pi, pi],
    // measured as the twist limits hold it (`AxisAngle(0)`).
    float TwistAngle() const;
    // The child frame's rotation relative to the parent frame now.
    Quat RelativeRotation() const;
    // The joint's angle about axis 0, 1 or 2 in the convention its limits are held in (the
    // angles of `RelativeRotation` taken about x, then y, then z).
    float AxisAngle(int axis) const;

    // Motor slots 0, 1, 2 (axes x, y, z); null empties a slot. The joint holds a reference.
    bool SetMotor(int axis, ConstraintMotor* motor);
    ConstraintMotor* Motor(int axis) const;
    MotorType MotorTypeOf(int axis) const;
    // The rotation of the child frame relative to the parent frame that the position motors
    // drive toward (identity at first).
    void SetMotorTarget(Quat relative);
    Quat MotorTarget() const { return m_target; }

private:
    friend class Ragdoll;
    RagdollJoint() = default;
    void Apply();        // limits and tau factors into the native joint
    void DriveMotors();  // motor settings into the native joint, before a step

    int m_parent = -1;
    int m_child = -1;
    QsTransform m_parentFrame;
    QsTransform m_childFrame;
    RagdollJointLimits m_limits;
    float m_tau[3] = {1.0f, 1.0f, 1.0f};
    ConstraintMotor* m_motors[3] = {nullptr, nullptr, nullptr};
    Quat m_target;
    std::unique_ptr<RagdollJointNative> m_native;
};

// A ragdoll: its bodies (one per ragdoll bone), the joints between them, and which bone each
// body follows.
class Ragdoll {
public:
    // Makes the bodies (out of the world) and joints of `data` in `world`. Null, with nothing
    // left in the world, when the data is unusable (no bodies, a body without a usable bone or
    // shape or mass, a joint naming a body that does not exist, a bone beyond `skeleton`'s
    // bones when one is given) or the world lacks room for the bodies, motions or constraints.
    // `mode` is accepted for the callers and has no effect.
    static std::unique_ptr<Ragdoll> Create(World& world, const RagdollData& data, int mode = 0,
                                           const Skeleton* skeleton = nullptr);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    // What a ragdoll of this data takes from a world, for the callers' capacity checks.
    static int BodiesNeeded(const RagdollData& data);
    static int ConstraintsNeeded(const RagdollData& data);

    int BodyCount() const { return static_cast<int>(m_bodies.size()); }
    int JointCount() const { return static_cast<int>(m_joints.size()); }
    BodyId Body(int index) const { return m_bodies[static_cast<size_t>(index)].id; }
    int BoneOfBody(int index) const { return m_bodies[static_cast<size_t>(index)].bone; }
    // The body following a bone, -1 for none.
    int BodyOfBone(int bone) const;
    // The parent body of a body, -1 for a root.
    int ParentOfBody(int index) const { return m_bodies[static_cast<size_t>(index)].parent; }
    RagdollJoint& Joint(int index) { return *m_joints[static_cast<size_t>(index)]; }
    const RagdollJoint& Joint(int index) const { return *m_joints[static_cast<size_t>(index)]; }
    // The joint whose child is the body, -1 for a root.
    int JointOfBody(int index) const;
    QsTransform BodyLocalFrame(int index) const { return m_bodies[static_cast<size_t>(index)].localFrame; }

    bool IsInWorld() const { return m_inWorld; }
    // Adds every body and joint to the world (bodies activated); false when already in.
    bool AddToWorld();
    // Takes every joint and body out of the world; false when not in.
    bool RemoveFromWorld();

    // The bones' model-space transforms from the bodies (world transform identity); bones
    // without a body keep theirs. False when the pose has fewer bones than the ragdoll uses.
    bool ReadModelPose(Pose& pose) const;
    // Places every body at its bone's model-space transform. With `dt`, each body gets the
    // velocities that carry it from where it was to there in dt seconds.
    bool WriteModelPose(Pose& pose, const float* dt = nullptr);

    // A constraint group for every joint (stored; the bodies of a ragdoll never collide with
    // each other anyway).
    void SetGroup(int32_t group) { m_group = group; }
    int32_t Group() const { return m_group; }

    World& GetWorld() const { return m_world; }

private:
    struct BodyEntry {
        BodyId id = kInvalidBodyId;
        int bone = -1;
        int parent = -1;
        QsTransform localFrame;
    };
    explicit Ragdoll(World& world) : m_world(world) {}
    static void BeforeStep(void* object, World* world, const StepInfo& step);
    void Destroy();

    World& m_world;
    std::vector<BodyEntry> m_bodies;
    std::vector<std::unique_ptr<RagdollJoint>> m_joints;
    std::vector<ShapeRef> m_shapes;
    bool m_inWorld = false;
    int32_t m_group = 0x7FFFFFFF;
};

// Drives a ragdoll's position motors toward a target pose given as local transforms, one per
// ragdoll bone (indexed by bone).
class MotorController {
public:
    // `kind` is accepted for the callers (1) and has no effect. Null for a ragdoll without
    // joints.
    static std::unique_ptr<MotorController> Create(Ragdoll& ragdoll, int kind = 1);

    // Clamped to 0..1; the share of each joint's target rotation the motors aim for.
    void SetParam0(float value);
    float Param0() const { return m_param0; }
    // The target local pose, one transform per bone (identity at first).
    std::vector<QsTransform>& TargetPose() { return m_target; }
    // Turns each joint's target relative rotation (from the target pose) into its motor target.
    void Drive();

private:
    explicit MotorController(Ragdoll& ragdoll);
    Ragdoll& m_ragdoll;
    float m_param0 = 1.0f;
    std::vector<QsTransform> m_target;
};

}  // namespace kit
