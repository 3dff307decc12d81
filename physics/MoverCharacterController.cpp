#include "physics/MoverCharacterController.h"

#include "host/kit/kit_world.h"
#include "physics/BodyMotionKind.h"
#include "physics/BodyRegistry.h"
#include "physics/CharacterMover.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsSignal.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/ShapeBuilder.h"

#include <cmath>

namespace {

constexpr float kHeightSpringFrequency = 5.5f;
constexpr uint32_t kMoverBodyFilterInfo = 0x3FFFFFF0;  // every layer bit, no group
constexpr int kMoveList = 0;
constexpr int kApplyList = 1;
constexpr int kReadBackList = 2;
constexpr int kCommitList = 3;

Vector3 ControllerFoot(kit::Vec4 v) { return Vector3{v.x, v.y, v.z}; }

PhysicsCallback ControllerEntry(PhysicsCallback::Function function, void* controller)
{
    PhysicsCallback entry;
    entry.function = function;
    entry.userData = controller;
    return entry;
}

}  // namespace

MoverCharacterController::MoverCharacterController(const CharacterControllerRecord& record) : CharacterController(record) {}

MoverCharacterController::~MoverCharacterController()
{
    if (m_registered || m_mover != nullptr)
        Detach();
}

bool MoverCharacterController::CreateBody(bool addToWorld)
{
    if (m_builder == nullptr || m_registry == nullptr || m_worlds == nullptr)
        return false;
    kit::Shape* shape = m_builder->CreateShapeCached(m_desc, m_userData);
    if (shape == nullptr)
        return false;
    const PhysicsWorldPair::WorldEntry& entry = m_worlds->Entry(m_world);
    kit::BodyDesc body;
    body.shape = shape;
    body.filterWord = kMoverBodyFilterInfo;
    body.userData = m_key;
    body.material = entry.materialA;
    body.motion = MotionTypeOfKind(m_desc.motionKind);
    body.motionProperties = entry.motionProperties;
    for (int i = 0; i < 3; ++i)
        body.position[i] = m_desc.position[i];
    body.rotation = EulerToQuaternion({m_desc.rotation[0], m_desc.rotation[1], m_desc.rotation[2]});
    body.mass = m_desc.mass;
    // Only one lane of the inertia is kept: the character never tips over.
    body.inertiaLanes = kit::Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    // The mover alone keeps the character out of other bodies: the body takes part in no
    // collision pair of the step (the kit filters pairs by body, not by the shape's no-pairs
    // bit), only in queries.
    body.flags = kit::kBodyDontCollide;
    bool created = false;
    {
        PhysicsWorldWriteAccess access(m_world);
        created = access.GetWriter() != nullptr &&
                  m_registry->CreateBody(&m_body, m_key, m_world, body, addToWorld, m_userValue);
    }
    shape->RemoveReference();
    if (!created)
        m_body = -1;
    return created;
}

bool MoverCharacterController::Register()
{
    PhysicsTaskRunner* runner = PhysicsTaskRunner::Get();
    if (runner == nullptr)
        return false;
    {
        PhysicsWorldWriteAccess access(m_world);
        kit::World* world = access.GetWritableWorld();
        if (world == nullptr)
            return false;
        SignalSubscribe(world->PostCollide(), this, &MoverCharacterController::OnPostCollide);
    }
    m_registered = true;
    const bool added = runner->List(kMoveList).Add(ControllerEntry(&PreStepMove, this)) &&
                       runner->List(kApplyList).Add(ControllerEntry(&PreStepApply, this)) &&
                       runner->List(kReadBackList).Add(ControllerEntry(&PostStepReadBack, this)) &&
                       runner->List(kCommitList).Add(ControllerEntry(&PostStepCommit, this));
    if (!added)
        Unregister();
    return added;
}

void MoverCharacterController::Unregister()
{
    if (!m_registered)
        return;
    {
        PhysicsWorldWriteAccess access(m_world);
        if (kit::World* world = access.GetWritableWorld())
            SignalUnsubscribe(world->PostCollide(), this, &MoverCharacterController::OnPostCollide);
    }
    if (PhysicsTaskRunner* runner = PhysicsTaskRunner::Get()) {
        runner->List(kMoveList).Remove(ControllerEntry(&PreStepMove, this));
        runner->List(kApplyList).Remove(ControllerEntry(&PreStepApply, this));
        runner->List(kReadBackList).Remove(ControllerEntry(&PostStepReadBack, this));
        runner->List(kCommitList).Remove(ControllerEntry(&PostStepCommit, this));
    }
    m_registered = false;
}

bool MoverCharacterController::Attach(bool addToWorld, int32_t world)
{
    CharacterController::Attach(addToWorld, world);
    if (!CreateBody(addToWorld)) {
        CharacterController::Detach();
        m_worlds = nullptr;
        return false;
    }
    m_mover = CreateCharacterMover(m_desc.params.proxy.mover, m_worlds, m_builder);
    if (m_mover == nullptr || !m_mover->SetParams(ClampedMoverParams()) || !Register()) {
        DestroyCharacterMover(m_mover);
        m_mover = nullptr;
        m_registry->DestroyBody(m_key);
        m_body = -1;
        CharacterController::Detach();
        m_worlds = nullptr;
        return false;
    }
    m_moverKind = m_mover->Kind();
    return true;
}

void MoverCharacterController::Detach()
{
    Unregister();
    DestroyCharacterMover(m_mover);
    m_mover = nullptr;
    if (m_body != -1 && m_registry != nullptr)
        m_registry->DestroyBody(m_key);
    m_body = -1;
    CharacterController::Detach();
    m_worlds = nullptr;
}

bool MoverCharacterController::GetSupportInfo(SupportInfo* out)
{
    if (m_mover != nullptr)
        *out = m_mover->GetSupportInfo();
    return true;
}

bool MoverCharacterController::RequestSupportCheck()
{
    if (m_mover != nullptr)
        m_mover->supportCheckRequested = 1;
    return true;
}

bool MoverCharacterController::OnReconfigure(const BodyShapeDesc& desc)
{
    const MoverParams& params = desc.params.proxy.mover;
    if (m_mover == nullptr || params.moverKind != m_moverKind) {
        DestroyCharacterMover(m_mover);
        m_mover = CreateCharacterMover(params, m_worlds, m_builder);
        if (m_mover == nullptr)
            return false;
        m_moverKind = m_mover->Kind();
    }
    return m_mover->SetParams(params);
}

void MoverCharacterController::ReplaceMover(CharacterMover* mover)
{
    DestroyCharacterMover(m_mover);
    m_mover = mover;
    if (mover != nullptr) {
        mover->SetParams(ClampedMoverParams());
        m_moverKind = mover->Kind();
    }
}

bool MoverCharacterController::IsSupported() { return m_mover != nullptr && m_mover->supported != 0; }

bool MoverCharacterController::SetMoverParams(const MoverParams& params)
{
    return m_mover != nullptr && m_mover->SetParams(params);
}

float MoverCharacterController::ScaledDelta() const { return MoverFrameDelta(); }

bool MoverCharacterController::BuildInput(MoverStepInput* input, Vector3* rotation, bool* simulated, bool* valid)
{
    PhysicsWorldReadAccess access(m_world);
    const kit::Reader* reader = access.GetReader();
    *simulated = false;
    *valid = reader != nullptr && IsSimulated(*reader, simulated);
    if (!*valid)
        return false;
    kit::Vec4 foot;
    kit::BodyTransform transform;
    if (!GetFootPose(*reader, &foot, rotation) || !reader->Transform(m_body, &transform))
        return *valid = false;
    input->ownBody = m_body;
    input->level = level;
    input->filterWord = FilterWord();
    input->tuningValue = tuningValue;
    input->rising = rising;
    input->keepGrounded = keepGrounded;
    input->followSupportPlane = followSupport;
    input->velocity = wantedVelocity;
    input->foot = foot;
    input->centre = kit::Vec4(static_cast<float>(transform.position[0]), static_cast<float>(transform.position[1]),
                              static_cast<float>(transform.position[2]), 1.0f);
    GetVelocity(*reader, &input->fallVelocity);
    return true;
}

void MoverCharacterController::PreStepMove(void* controller, void* argument, void* value1, void* value2)
{
    (void)argument;
    (void)value1;
    (void)value2;
    auto* self = static_cast<MoverCharacterController*>(controller);
    self->m_resultReady = 0;
    if (self->m_worlds != nullptr) {
        const kit::Vec4 shift = self->m_worlds->pendingOriginShift;
        self->m_smoothedHeight += shift.y;
        self->m_springPosition.y += shift.y;
        if (self->m_mover != nullptr && (shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f))
            self->m_mover->supportCheckRequested = 1;
    }
    MoverStepInput input;
    Vector3 rotation;
    bool simulated = false;
    bool valid = false;
    if (!self->BuildInput(&input, &rotation, &simulated, &valid) || !simulated)
        return;
    const kit::Vec4 bodyVelocity = input.fallVelocity;
    if (self->followSupport == 0) {
        input.foot.y += self->m_heightOffset;
        input.centre.y += self->m_heightOffset;
    }
    const float dt = self->ScaledDelta();
    const float limit = 10.0f * self->m_desc.params.proxy.mover.shape.radius;
    const float speed = input.velocity.Length3();
    if (speed * dt > limit)
        input.velocity = input.velocity * (limit / dt / speed);
    MoverStepOutput output;
    if (self->m_mover != nullptr) {
        if (input.velocity.LengthSquared3() > 0.0f) {
            self->m_mover->Step(input, &output);
        } else {
            input.velocity = bodyVelocity;
            self->m_mover->Step(input, &output);
            output.velocity = kit::Vec4();
        }
    } else {
        output.foot = input.foot;
        output.velocity = input.velocity;
    }
    {
        PhysicsWorldReadAccess access(self->m_world);
        kit::Vec4 foot;
        if (const kit::Reader* reader = access.GetReader())
            self->GetFootPose(*reader, &foot, &rotation);
    }
    self->m_resultPosition = output.foot;
    self->m_resultRotation = rotation;
    self->m_pending = output.velocity;
    self->m_resultReady = 1;
    self->m_stepFlag = 1;
}

void MoverCharacterController::ApplyResult(bool resetFirst)
{
    PhysicsWorldWriteAccess access(m_world);
    kit::Writer* writer = access.GetWriter();
    if (writer == nullptr)
        return;
    if (resetFirst)
        writer->ResetBody(m_body);
    Teleport(ControllerFoot(m_resultPosition), m_resultRotation, wantedVelocity.LengthSquared3() == 0.0f, *writer);
}

void MoverCharacterController::PreStepApply(void* controller, void* argument, void* value1, void* value2)
{
    (void)argument;
    (void)value1;
    (void)value2;
    auto* self = static_cast<MoverCharacterController*>(controller);
    if (self->m_resultReady == 0)
        return;
    self->m_resultReady = 0;
    {
        PhysicsWorldWriteAccess access(self->m_world);
        kit::Writer* writer = access.GetWriter();
        if (writer == nullptr)
            return;
        // A large correction starts from a clean body: its forces and contacts are dropped.
        if (self->m_pending.Length3() >= kSmallestDimension) {
            writer->ResetBody(self->m_body);
            self->m_pending = kit::Vec4();
        }
        if (self->m_pending.IsFinite3())
            writer->SetVelocity(self->m_body, kit::Vec4(self->m_pending.x, self->m_pending.y, self->m_pending.z, 0.0f),
                                kit::Vec4());
    }
    self->ApplyResult(false);
}

void MoverCharacterController::ResetSpring(float height)
{
    DampedSpringStep(1.0f, kit::Vec4(0.0f, height, 0.0f, 0.0f), &m_springPosition, &m_springVelocity,
                     kHeightSpringFrequency);
    m_heightOffset = 0.0f;
    m_smoothedHeight = height;
}

void MoverCharacterController::PostStepReadBack(void* controller, void* argument, void* value1, void* value2)
{
    (void)argument;
    (void)value1;
    (void)value2;
    auto* self = static_cast<MoverCharacterController*>(controller);
    self->m_resultReady = 0;
    const float dt = self->ScaledDelta();
    MoverStepInput input;
    Vector3 rotation;
    bool simulated = false;
    bool valid = false;
    self->BuildInput(&input, &rotation, &simulated, &valid);
    if (!valid || self->m_stepFlag == 0)
        return;
    self->m_stepFlag = 0;
    kit::Vec4 position = input.foot;
    if (simulated) {
        if (self->m_mover != nullptr) {
            MoverStepOutput output;
            self->m_mover->CheckSupport(input, &output);
            position = output.foot;
        }
    } else {
        uint32_t flags = 0;
        {
            PhysicsWorldReadAccess access(self->m_world);
            if (const kit::Reader* reader = access.GetReader())
                flags = reader->Flags(self->m_body);
        }
        if ((flags & (kit::kBodyIsStatic | kit::kBodyIsDynamic | kit::kBodyIsKeyframed)) == 0)
            return;
        if ((flags & kit::kBodyIsKeyframed) == 0)
            position = position + self->wantedVelocity * dt;
    }
    const float height = position.y;
    DampedSpringStep(dt, kit::Vec4(0.0f, height, 0.0f, 0.0f), &self->m_springPosition, &self->m_springVelocity,
                     kHeightSpringFrequency);
    self->m_smoothedHeight = self->m_springPosition.y;
    self->m_heightOffset = height - self->m_smoothedHeight;
    if (self->wantedVelocity.y != 0.0f || !simulated)
        self->ResetSpring(height);
    if (self->m_mover != nullptr && self->m_mover->supportCheckRequested != 0) {
        self->m_mover->supportCheckRequested = 0;
        self->ResetSpring(height);
    }
    self->m_resultPosition = kit::Vec4(position.x, self->m_smoothedHeight, position.z, 1.0f);
    self->m_resultRotation = rotation;
    self->m_resultReady = 1;
}

void MoverCharacterController::PostStepCommit(void* controller, void* argument, void* value1, void* value2)
{
    (void)argument;
    (void)value1;
    (void)value2;
    auto* self = static_cast<MoverCharacterController*>(controller);
    if (self->m_resultReady == 0)
        return;
    self->m_resultReady = 0;
    self->ApplyResult(self->m_mover != nullptr && self->m_mover->planesCollected != 0);
}

void MoverCharacterController::OnPostCollide(void* controller, kit::World* world)
{
    auto* self = static_cast<MoverCharacterController*>(controller);
    if (self->m_mover == nullptr || self->m_mover->Planes().Size() == 0)
        return;
    const kit::Reader& reader = world->GetReader();
    bool simulated = false;
    if (!self->IsSimulated(reader, &simulated) || !simulated ||
        (reader.SecondFlags(self->m_body) & kit::kBodySecondEnabled) == 0)
        return;
    MoverPlaneList& planes = self->m_mover->Planes();
    for (int32_t i = 0; i < planes.Size(); ++i) {
        const MoverPlane& plane = planes[i];
        const int64_t other = plane.body;
        if (other != -1 && (!reader.IsValid(other) || (reader.SecondFlags(other) & kit::kBodySecondEnabled) == 0))
            continue;
        if ((reader.Flags(other) & (kit::kBodyIsStatic | kit::kBodyIsActive)) == 0)
            continue;
        kit::ManifoldEvent event;
        event.type = kit::ManifoldEvent::Type::Dispatched;
        event.bodies[0] = self->m_body;
        event.bodies[1] = other;
        event.normal = kit::Vec4(plane.normal.x, plane.normal.y, plane.normal.z, 0.0f);
        event.pointCount = 1;
        event.positions[0] = plane.point;
        event.distances[0] = plane.normal.w;
        world->DispatchContactEvent(event);
    }
    planes.Clear();
}
