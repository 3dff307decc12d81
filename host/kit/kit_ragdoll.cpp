// Ragdolls over the native six-degree joint: x is the twist axis with the twist limits, y and
// z carry the cone as symmetric limits and the plane limits as an asymmetric limit on z. The
// native joint needs its middle axis inside +-pi/2, so cones are held below that on y.
#include "host/kit/kit_ragdoll.h"

#include "host/kit/kit_anim.h"
#include "host/kit/kit_container.h"
#include "host/kit/kit_world_native.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kRagdollPi = 3.14159265358979f;
constexpr float kMiddleAxisLimit = 0.5f * kRagdollPi - 0.02f;
constexpr float kBaseStopErp = 0.8f;

btTransform FrameToNative(const ShapeNative& n, const QsTransform& frame)
{
    const btTransform t = ToNativeTransform(frame);
    return n.hasOffset ? n.offset.inverse() * t : t;
}

QsTransform ToQs(const BodyTransform& t)
{
    return QsTransform::Make(Vec4(static_cast<float>(t.position[0]), static_cast<float>(t.position[1]),
                                  static_cast<float>(t.position[2])),
                             t.rotation);
}

bool FiniteValue(float v) { return std::isfinite(v); }

}  // namespace

// The native joint, with the angle reading of the native library's own convention.
class RagdollConstraint final : public btGeneric6DofSpring2Constraint {
public:
    RagdollConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ)
    {
    }
    // The per-axis angles a relative rotation has in this joint's convention.
    static btVector3 AnglesOf(const btQuaternion& relative)
    {
        btVector3 xyz(0, 0, 0);
        matrixToEulerXYZ(btMatrix3x3(relative), xyz);
        return xyz;
    }
};

struct RagdollJointNative {
    std::unique_ptr<RagdollConstraint> constraint;
    WorldNative* world = nullptr;
};

// ---------------------------------------------------------------------------------------------
// RagdollJoint

RagdollJoint::~RagdollJoint()
{
    for (ConstraintMotor*& m : m_motors) {
        if (m != nullptr)
            m->RemoveReference();
        m = nullptr;
    }
}

bool RagdollJoint::SetLimits(const RagdollJointLimits& limits)
{
    if (!FiniteValue(limits.twistMin) || !FiniteValue(limits.twistMax) || !FiniteValue(limits.planeMin) ||
        !FiniteValue(limits.planeMax) || !FiniteValue(limits.cone))
        return false;
    m_limits = limits;
    if (m_limits.twistMin > m_limits.twistMax)
        std::swap(m_limits.twistMin, m_limits.twistMax);
    Apply();
    return true;
}

void RagdollJoint::SetLimitTauFactors(float twist, float cone, float plane)
{
    auto clamp01 = [](float v) { return FiniteValue(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    m_tau[0] = clamp01(twist);
    m_tau[1] = clamp01(cone);
    m_tau[2] = clamp01(plane);
    Apply();
}

void RagdollJoint::Apply()
{
    RagdollConstraint& c = *m_native->constraint;
    const bool cone = m_limits.cone < kRagdollPi;
    const float swing = cone ? std::min(std::fabs(m_limits.cone), kMiddleAxisLimit) : kMiddleAxisLimit;
    c.setLimit(3, m_limits.twistMin, m_limits.twistMax);
    c.setLimit(4, -swing, swing);
    // Plane limits given in order bound the tilt toward the plane axis; inside the cone.
    const bool plane = m_limits.planeMin < m_limits.planeMax;
    float lo = cone ? -std::fabs(m_limits.cone) : 1.0f;
    float hi = cone ? std::fabs(m_limits.cone) : -1.0f;  // lo > hi: free
    if (plane) {
        lo = cone ? std::max(lo, m_limits.planeMin) : m_limits.planeMin;
        hi = cone ? std::min(hi, m_limits.planeMax) : m_limits.planeMax;
    }
    c.setLimit(5, lo, hi);
    c.setParam(BT_CONSTRAINT_STOP_ERP, kBaseStopErp * m_tau[0], 3);
    c.setParam(BT_CONSTRAINT_STOP_ERP, kBaseStopErp * m_tau[1], 4);
    c.setParam(BT_CONSTRAINT_STOP_ERP, kBaseStopErp * (plane ? m_tau[2] : m_tau[1]), 5);
}

Vec4 RagdollJoint::TwistAxis() const
{
    RagdollConstraint& c = *m_native->constraint;
    c.calculateTransforms();
    return FromNative(c.getCalculatedTransformA().getBasis().getColumn(0));
}

Vec4 RagdollJoint::PlaneAxis() const
{
    RagdollConstraint& c = *m_native->constraint;
    c.calculateTransforms();
    return FromNative(c.getCalculatedTransformA().getBasis().getColumn(1));
}

Quat RagdollJoint::RelativeRotation() const
{
    RagdollConstraint& c = *m_native->constraint;
    c.calculateTransforms();
    btQuaternion a, b;
    c.getCalculatedTransformA().getBasis().getRotation(a);
    c.getCalculatedTransformB().getBasis().getRotation(b);
    return FromNative(a.inverse() * b).Normalized();
}

float RagdollJoint::AxisAngle(int axis) const
{
    if (axis < 0 || axis > 2)
        return 0.0f;
    RagdollConstraint& c = *m_native->constraint;
    c.calculateTransforms();
    return c.getAngle(axis);
}

float RagdollJoint::TwistAngle() const
{
    // The twist the twist limits hold: measured as they are.
    return AxisAngle(0);
}

bool RagdollJoint::SetMotor(int axis, ConstraintMotor* motor)
{
    if (axis < 0 || axis > 2)
        return false;
    if (motor != nullptr)
        motor->AddReference();
    if (m_motors[axis] != nullptr)
        m_motors[axis]->RemoveReference();
    m_motors[axis] = motor;
    if (motor == nullptr)
        m_native->constraint->enableMotor(3 + axis, false);
    return true;
}

ConstraintMotor* RagdollJoint::Motor(int axis) const
{
    return axis >= 0 && axis <= 2 ? m_motors[axis] : nullptr;
}

MotorType RagdollJoint::MotorTypeOf(int axis) const
{
    const ConstraintMotor* m = Motor(axis);
    return m != nullptr ? m->Type() : MotorType::None;
}

void RagdollJoint::SetMotorTarget(Quat relative)
{
    if (relative.IsFinite() && relative.Dot(relative) > 1e-12f)
        m_target = relative.Normalized();
}

void RagdollJoint::DriveMotors()
{
    RagdollConstraint& c = *m_native->constraint;
    bool anyPosition = false;
    for (const ConstraintMotor* m : m_motors)
        anyPosition = anyPosition || (m != nullptr && m->Type() == MotorType::Position);
    btVector3 target(0, 0, 0);
    if (anyPosition) {
        c.calculateTransforms();
        target = RagdollConstraint::AnglesOf(ToNative(m_target));
    }
    for (int axis = 0; axis < 3; ++axis) {
        const ConstraintMotor* m = m_motors[axis];
        const int index = 3 + axis;
        if (m == nullptr) {
            c.enableMotor(index, false);
            continue;
        }
        c.enableMotor(index, true);
        c.setMaxMotorForce(index, std::max(0.0f, m->maxForce));
        c.setParam(BT_CONSTRAINT_ERP, std::clamp(m->tau, 0.0f, 1.0f), index);
        if (m->Type() == MotorType::Position) {
            const auto* p = static_cast<const PositionMotor*>(m);
            float error = target[axis] - c.getAngle(axis);
            if (error > kRagdollPi)
                error -= 2.0f * kRagdollPi;
            if (error < -kRagdollPi)
                error += 2.0f * kRagdollPi;
            const float speed = p->proportionalRecoveryVelocity * std::fabs(error) + p->constantRecoveryVelocity;
            c.setServo(index, true);
            c.setServoTarget(index, target[axis]);
            c.setTargetVelocity(index, std::max(0.0f, speed));
        } else {
            c.setServo(index, false);
            c.setTargetVelocity(index, static_cast<const VelocityMotor*>(m)->targetVelocity);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Ragdoll

int Ragdoll::BodiesNeeded(const RagdollData& data)
{
    return static_cast<int>(data.bodies.size());
}

int Ragdoll::ConstraintsNeeded(const RagdollData& data)
{
    return static_cast<int>(data.joints.size());
}

std::unique_ptr<Ragdoll> Ragdoll::Create(World& world, const RagdollData& data, int mode, const Skeleton* skeleton)
{
    (void)mode;
    const int n = static_cast<int>(data.bodies.size());
    if (n == 0)
        return nullptr;
    std::vector<bool> boneUsed;
    for (const RagdollBodyData& b : data.bodies) {
        if (b.bone < 0 || (skeleton != nullptr && b.bone >= skeleton->BoneCount()) || !FiniteValue(b.mass) ||
            b.mass <= 0.0f || !b.localFrame.IsValid())
            return nullptr;
        if (static_cast<size_t>(b.bone) >= boneUsed.size())
            boneUsed.resize(static_cast<size_t>(b.bone) + 1, false);
        if (boneUsed[static_cast<size_t>(b.bone)])
            return nullptr;
        boneUsed[static_cast<size_t>(b.bone)] = true;
    }
    std::vector<int> parentOf(static_cast<size_t>(n), -1);
    for (const RagdollJointData& j : data.joints) {
        if (j.parent < 0 || j.parent >= n || j.child < 0 || j.child >= n || j.parent == j.child ||
            parentOf[static_cast<size_t>(j.child)] != -1 || !j.parentFrame.IsValid() || !j.childFrame.IsValid())
            return nullptr;
        parentOf[static_cast<size_t>(j.child)] = j.parent;
    }
    // Parents must form a forest: walking up from any body ends at a root.
    for (int i = 0; i < n; ++i) {
        int steps = 0;
        for (int p = parentOf[static_cast<size_t>(i)]; p != -1; p = parentOf[static_cast<size_t>(p)]) {
            if (++steps > n)
                return nullptr;
        }
    }
    const Reader& reader = world.GetReader();
    const int joints = static_cast<int>(data.joints.size());
    if (reader.BodyCount() + n > reader.BodyCapacity() || reader.MotionCount() + n > reader.MotionCapacity() ||
        reader.ConstraintCount() + joints > reader.ConstraintCapacity())
        return nullptr;

    std::unique_ptr<Ragdoll> ragdoll(new Ragdoll(world));
    for (const RagdollBodyData& b : data.bodies) {
        ShapeRef shape = ShapeRef::Adopt(MakeShapeFromData(b.shape));
        if (!shape) {
            ragdoll->Destroy();
            return nullptr;
        }
        ragdoll->m_shapes.push_back(shape);
        ragdoll->m_bodies.push_back(BodyEntry{kInvalidBodyId, b.bone, -1, b.localFrame});
    }
    // Place the bodies so every joint starts at rest: roots at their local frame, children
    // where their joint frame meets the parent's.
    std::vector<QsTransform> placed(static_cast<size_t>(n));
    std::vector<bool> done(static_cast<size_t>(n), false);
    std::vector<int> jointOfChild(static_cast<size_t>(n), -1);
    for (int j = 0; j < joints; ++j)
        jointOfChild[static_cast<size_t>(data.joints[static_cast<size_t>(j)].child)] = j;
    for (int pass = 0; pass < n; ++pass) {
        for (int i = 0; i < n; ++i) {
            const size_t si = static_cast<size_t>(i);
            const int p = parentOf[si];
            if (done[si] || (p != -1 && !done[static_cast<size_t>(p)]))
                continue;
            if (p == -1) {
                placed[si] = data.bodies[si].localFrame;
            } else {
                const RagdollJointData& j = data.joints[static_cast<size_t>(jointOfChild[si])];
                placed[si] = QsTransform::Mul(QsTransform::Mul(placed[static_cast<size_t>(p)], j.parentFrame),
                                              j.childFrame.Inverse());
            }
            done[si] = true;
        }
    }
    Writer& writer = world.GetWriter();
    for (int i = 0; i < n; ++i) {
        const size_t si = static_cast<size_t>(i);
        BodyDesc d;
        d.shape = ragdoll->m_shapes[si].Get();
        d.motion = MotionType::Dynamic;
        d.mass = data.bodies[si].mass;
        d.position[0] = placed[si].translation.x;
        d.position[1] = placed[si].translation.y;
        d.position[2] = placed[si].translation.z;
        d.rotation = placed[si].rotation.Normalized();
        ragdoll->m_bodies[si].id = writer.CreateBody(d, false);
        ragdoll->m_bodies[si].parent = parentOf[si];
        if (ragdoll->m_bodies[si].id == kInvalidBodyId) {
            ragdoll->Destroy();
            return nullptr;
        }
    }
    WorldNative& w = world.Native();
    for (const RagdollJointData& j : data.joints) {
        BodyRecord& pa = *w.Find(ragdoll->m_bodies[static_cast<size_t>(j.parent)].id);
        BodyRecord& ch = *w.Find(ragdoll->m_bodies[static_cast<size_t>(j.child)].id);
        std::unique_ptr<RagdollJoint> joint(new RagdollJoint());
        joint->m_parent = j.parent;
        joint->m_child = j.child;
        joint->m_parentFrame = j.parentFrame;
        joint->m_childFrame = j.childFrame;
        joint->m_native = std::make_unique<RagdollJointNative>();
        joint->m_native->world = &w;
        joint->m_native->constraint = std::make_unique<RagdollConstraint>(
            *pa.body, *ch.body, FrameToNative(pa.shape->Native(), j.parentFrame),
            FrameToNative(ch.shape->Native(), j.childFrame));
        RagdollJointLimits limits{j.twistMin, j.twistMax, j.planeMin, j.planeMax, j.cone};
        if (!joint->SetLimits(limits)) {
            ragdoll->Destroy();
            return nullptr;
        }
        writer.SetPairJoined(ragdoll->m_bodies[static_cast<size_t>(j.parent)].id,
                             ragdoll->m_bodies[static_cast<size_t>(j.child)].id, true);
        ++w.constraintCount;
        ragdoll->m_joints.push_back(std::move(joint));
    }
    return ragdoll;
}

Ragdoll::~Ragdoll()
{
    Destroy();
}

void Ragdoll::Destroy()
{
    if (m_inWorld)
        RemoveFromWorld();
    WorldNative& w = m_world.Native();
    w.constraintCount -= static_cast<int32_t>(m_joints.size());
    m_joints.clear();
    for (BodyEntry& b : m_bodies) {
        if (b.id != kInvalidBodyId)
            m_world.GetWriter().DestroyBody(b.id);
        b.id = kInvalidBodyId;
    }
    m_bodies.clear();
    m_shapes.clear();
}

int Ragdoll::BodyOfBone(int bone) const
{
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        if (m_bodies[i].bone == bone)
            return static_cast<int>(i);
    }
    return -1;
}

int Ragdoll::JointOfBody(int index) const
{
    for (size_t j = 0; j < m_joints.size(); ++j) {
        if (m_joints[j]->m_child == index)
            return static_cast<int>(j);
    }
    return -1;
}

bool Ragdoll::AddToWorld()
{
    if (m_inWorld)
        return false;
    Writer& writer = m_world.GetWriter();
    for (const BodyEntry& b : m_bodies) {
        writer.AddBody(b.id);
        writer.SetActive(b.id, true);
    }
    for (auto& j : m_joints)
        m_world.Native().world.addConstraint(j->m_native->constraint.get(), false);
    m_world.PreStep().Subscribe(this, &Ragdoll::BeforeStep);
    m_inWorld = true;
    return true;
}

bool Ragdoll::RemoveFromWorld()
{
    if (!m_inWorld)
        return false;
    m_world.PreStep().Unsubscribe(this, &Ragdoll::BeforeStep);
    for (auto& j : m_joints)
        m_world.Native().world.removeConstraint(j->m_native->constraint.get());
    for (const BodyEntry& b : m_bodies)
        m_world.GetWriter().RemoveBody(b.id);
    m_inWorld = false;
    return true;
}

void Ragdoll::BeforeStep(void* object, World*, const StepInfo&)
{
    auto* self = static_cast<Ragdoll*>(object);
    for (auto& j : self->m_joints)
        j->DriveMotors();
}

bool Ragdoll::ReadModelPose(Pose& pose) const
{
    for (const BodyEntry& b : m_bodies) {
        if (b.bone >= pose.BoneCount())
            return false;
    }
    const Reader& reader = m_world.GetReader();
    for (const BodyEntry& b : m_bodies) {
        BodyTransform t;
        if (!reader.Transform(b.id, &t))
            return false;
        pose.SetBoneModelSpace(b.bone, QsTransform::Mul(ToQs(t), b.localFrame.Inverse()), Propagate::KeepChildren);
    }
    return true;
}

bool Ragdoll::WriteModelPose(Pose& pose, const float* dt)
{
    if (dt != nullptr && !(std::isfinite(*dt) && *dt > 0.0f))
        return false;
    for (const BodyEntry& b : m_bodies) {
        if (b.bone >= pose.BoneCount())
            return false;
    }
    Writer& writer = m_world.GetWriter();
    for (const BodyEntry& b : m_bodies) {
        const QsTransform target = QsTransform::Mul(pose.BoneModelSpace(b.bone), b.localFrame);
        if (!target.translation.IsFinite3() || !target.rotation.IsFinite())
            return false;
        if (dt != nullptr) {
            BodyTransform now;
            writer.Transform(b.id, &now);
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(ToNativeTransform(ToQs(now)), ToNativeTransform(target), *dt, linear,
                                               angular);
            writer.SetVelocity(b.id, FromNative(linear), FromNative(angular));
        }
        const double position[3] = {target.translation.x, target.translation.y, target.translation.z};
        writer.SetTransform(b.id, position, target.rotation.Normalized());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// MotorController

MotorController::MotorController(Ragdoll& ragdoll) : m_ragdoll(ragdoll)
{
    int bones = 0;
    for (int i = 0; i < ragdoll.BodyCount(); ++i)
        bones = std::max(bones, ragdoll.BoneOfBody(i) + 1);
    m_target.assign(static_cast<size_t>(bones), QsTransform::Identity());
}

std::unique_ptr<MotorController> MotorController::Create(Ragdoll& ragdoll, int kind)
{
    (void)kind;
    if (ragdoll.JointCount() == 0)
        return nullptr;
    return std::unique_ptr<MotorController>(new MotorController(ragdoll));
}

void MotorController::SetParam0(float value)
{
    m_param0 = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : m_param0;
}

void MotorController::Drive()
{
    const int n = m_ragdoll.BodyCount();
    // Model-space rotations of the bodies' bones under the target pose, parents first.
    std::vector<Quat> model(static_cast<size_t>(n));
    std::vector<bool> done(static_cast<size_t>(n), false);
    auto local = [&](int body) {
        const int bone = m_ragdoll.BoneOfBody(body);
        return bone < static_cast<int>(m_target.size()) ? m_target[static_cast<size_t>(bone)].rotation : Quat();
    };
    for (int pass = 0; pass < n; ++pass) {
        for (int i = 0; i < n; ++i) {
            const int p = m_ragdoll.ParentOfBody(i);
            if (done[static_cast<size_t>(i)] || (p != -1 && !done[static_cast<size_t>(p)]))
                continue;
            model[static_cast<size_t>(i)] = p == -1 ? local(i) : model[static_cast<size_t>(p)] * local(i);
            done[static_cast<size_t>(i)] = true;
        }
    }
    for (int j = 0; j < m_ragdoll.JointCount(); ++j) {
        RagdollJoint& joint = m_ragdoll.Joint(j);
        const int p = joint.ParentBody();
        const int c = joint.ChildBody();
        const Quat parent = model[static_cast<size_t>(p)] * m_ragdoll.BodyLocalFrame(p).rotation * joint.ParentFrame().rotation;
        const Quat child = model[static_cast<size_t>(c)] * m_ragdoll.BodyLocalFrame(c).rotation * joint.ChildFrame().rotation;
        const Quat relative = (parent.Conjugate() * child).Normalized();
        joint.SetMotorTarget(Quat::Slerp(Quat(), relative, m_param0));
    }
}

}  // namespace kit
