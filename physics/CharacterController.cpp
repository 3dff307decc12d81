#include "physics/CharacterController.h"

#include "host/kit/kit_world.h"
#include "physics/BodyMotionKind.h"
#include "physics/MoverCharacterController.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/RigidBodyCharacterController.h"
#include "physics/ShapeBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kMakerKinds = 2;
std::atomic<CharacterControllerMaker> g_controllerMakers[kMakerKinds];

bool SameShapeDesc(const BodyShapeDesc& a, const BodyShapeDesc& b)
{
    return a.kind == b.kind && a.motionKind == b.motionKind && a.mass == b.mass &&
           a.surfaceAttribute == b.surfaceAttribute && std::memcmp(a.params.raw, b.params.raw, sizeof(a.params.raw)) == 0;
}

}  // namespace

CharacterController::CharacterController(const CharacterControllerRecord& record)
    : m_worlds(record.worlds),
      m_builder(record.builder),
      m_registry(record.registry),
      m_key(record.key),
      m_userData(record.userData),
      m_desc(record.desc),
      m_userValue(record.userValue)
{
}

void ClampMoverLimits(MoverParams* params)
{
    params->slopeLimit = std::clamp(params->slopeLimit, 10.0f, 80.5f);
    params->stepHeight = std::clamp(params->stepHeight, 0.1f, 10.0f);
    // A value that is not a number takes the lower bound.
    if (!(params->slopeLimit == params->slopeLimit))
        params->slopeLimit = 10.0f;
    if (!(params->stepHeight == params->stepHeight))
        params->stepHeight = 0.1f;
}

bool CharacterController::Attach(bool addToWorld, int32_t world)
{
    (void)addToWorld;
    ClampMoverLimits(&m_desc.params.proxy.mover);
    m_world = world;
    return true;
}

MoverParams CharacterController::ClampedMoverParams() const
{
    MoverParams params = m_desc.params.proxy.mover;
    ClampMoverLimits(&params);
    return params;
}

bool CharacterController::GetFootPose(const kit::Reader& reader, kit::Vec4* foot, Vector3* angles) const
{
    kit::BodyTransform transform;
    if (!reader.Transform(m_body, &transform))
        return false;
    *foot = kit::Vec4(static_cast<float>(transform.position[0]),
                      static_cast<float>(transform.position[1]) - VerticalShapeOffset(),
                      static_cast<float>(transform.position[2]), 1.0f);
    const kit::Mat44 rotation = kit::Mat44::FromRotation(transform.rotation);
    Matrix44 m;
    FromKitMatrix(rotation, &m);
    *angles = MatrixToEuler(m, 1.1920929e-7f);
    return true;
}

void CharacterController::Detach()
{
    m_key = 0;
    m_registry = nullptr;
    m_builder = nullptr;
}

bool CharacterController::GetSupportInfo(SupportInfo* out)
{
    (void)out;
    return true;
}

bool CharacterController::OnReconfigure(const BodyShapeDesc& desc)
{
    (void)desc;
    return true;
}

bool CharacterController::ApplyFilter(CollisionFilterWord word)
{
    if (word == FilterWordOf(m_userData) && mode == appliedMode)
        return true;
    // The body's shape changes while workers may cast in this world: hold it exclusively.
    PhysicsWorldWriteAccess access(m_world);
    kit::Writer* writer = access.GetWriter();
    if (writer == nullptr || m_builder == nullptr || !IsChangeableBody(*writer, m_body))
        return false;
    m_userData = MakeShapeUserData(SurfaceAttributeOf(m_userData), word);
    kit::Shape* shape = m_builder->CreateShapeCached(m_desc, m_userData);
    if (shape == nullptr)
        return false;
    appliedMode = mode;
    writer->SetShape(m_body, shape);
    shape->RemoveReference();
    return true;
}

bool CharacterController::Reconfigure(CollisionFilterWord word, const BodyShapeDesc& desc, const Vector3& position,
                                      const Vector3& rotation, kit::Writer& writer)
{
    const ShapeUserData userData = MakeShapeUserData(desc.surfaceAttribute, word);
    if (userData == m_userData && SameShapeDesc(desc, m_desc))
        return true;
    if (m_builder == nullptr || !IsChangeableBody(writer, m_body))
        return false;
    kit::Shape* shape = m_builder->CreateShapeCached(desc, userData);
    if (shape == nullptr)
        return false;
    writer.SetShape(m_body, shape);
    shape->RemoveReference();
    const bool keyframed = writer.Motion(m_body) == kit::MotionType::Keyframed;
    if (!keyframed)
        writer.SetMotion(m_body, MotionTypeOfKind(desc.motionKind), desc.mass);
    BodyShapeDesc clamped = desc;
    ClampMoverLimits(&clamped.params.proxy.mover);
    if (!OnReconfigure(clamped))
        return false;
    m_userData = userData;
    m_desc = clamped;
    appliedMode = mode;
    Teleport(position, rotation, false, writer);
    return true;
}

float CharacterController::VerticalShapeOffset() const
{
    const MoverShapeParams& shape = m_desc.params.proxy.mover.shape;
    if (shape.kind == MoverShapeParams::kCapsule)
        return shape.halfHeight + shape.radius;
    if (shape.kind == MoverShapeParams::kCylinder)
        return shape.halfHeight;
    return 0.0f;
}

bool CharacterController::Teleport(const Vector3& foot, const Vector3& rotation, bool smallMoveTest,
                                   kit::Writer& writer)
{
    const double position[3] = {foot.x, foot.y + static_cast<double>(VerticalShapeOffset()), foot.z};
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]))
        return false;
    bool move = true;
    kit::BodyTransform current;
    if (smallMoveTest && writer.Transform(m_body, &current)) {
        double distanceSq = 0.0;
        double lengthSq = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double d = position[i] - current.position[i];
            distanceSq += d * d;
            lengthSq += current.position[i] * current.position[i];
        }
        const double threshold = std::max(std::sqrt(lengthSq) / 1000000.0, 0.0001);
        move = !(threshold > std::sqrt(distanceSq));
    }
    if (move)
        writer.SetPosition(m_body, position);
    const kit::Quat q = EulerToQuaternion(rotation);
    if (!q.IsFinite() || std::fabs(q.Dot(q) - 1.0f) > 0.001f)
        return false;
    kit::BodyTransform now;
    if (!writer.Transform(m_body, &now))
        return false;
    return writer.SetTransform(m_body, now.position, q);
}

bool CharacterController::GetVelocity(const kit::Reader& reader, kit::Vec4* out) const
{
    *out = kit::Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!IsChangeableBody(reader, m_body))
        return false;
    const bool keyframed = reader.Motion(m_body) == kit::MotionType::Keyframed;
    if (keyframed)
        return true;
    if (reader.IsSimulated(m_body)) {
        kit::Vec4 angular;
        return reader.Velocity(m_body, out, &angular);
    }
    *out = wantedVelocity;
    return true;
}

bool CharacterController::IsSimulated(const kit::Reader& reader, bool* out) const
{
    if (!IsChangeableBody(reader, m_body))
        return false;
    *out = reader.IsSimulated(m_body) && reader.Motion(m_body) != kit::MotionType::Keyframed;
    return true;
}

void SetCharacterControllerMaker(uint32_t kind, CharacterControllerMaker maker)
{
    if (kind < kMakerKinds)
        g_controllerMakers[kind].store(maker, std::memory_order_release);
}

CharacterController* CreateCharacterController(const CharacterControllerRecord& record)
{
    const uint32_t kind = record.desc.params.proxy.mover.controllerKind;
    if (kind >= kMakerKinds)
        return nullptr;
    const CharacterControllerMaker maker = g_controllerMakers[kind].load(std::memory_order_acquire);
    if (maker != nullptr)
        return maker(record);
    if (kind == 0)
        return NewCharacterController<MoverCharacterController>(record);
    return NewCharacterController<RigidBodyCharacterController>(record);
}

void DestroyCharacterController(CharacterController* controller)
{
    if (controller == nullptr)
        return;
    const uint32_t size = controller->m_allocationSize;
    controller->~CharacterController();
    FreeMemory(controller, size, GetPhysicsHeap(PhysicsHeap::World));
}
