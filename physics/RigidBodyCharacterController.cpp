#include "physics/RigidBodyCharacterController.h"

#include "host/kit/kit_character.h"
#include "physics/BodyRegistry.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsSignal.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/ShapeBuilder.h"

#include <cmath>

RigidBodyCharacterController::~RigidBodyCharacterController()
{
    if (m_character != nullptr || m_subscribed)
        Detach();
}

bool RigidBodyCharacterController::Attach(bool addToWorld, int32_t world)
{
    CharacterController::Attach(addToWorld, world);
    if (!CreateBody(addToWorld)) {
        CharacterController::Detach();
        return false;
    }
    PhysicsWorldWriteAccess access(m_world);
    kit::World* kitWorld = access.GetWritableWorld();
    if (kitWorld == nullptr)
        return true;
    SignalSubscribe(kitWorld->PreStep(), this, &RigidBodyCharacterController::OnPreStep);
    SignalSubscribe(kitWorld->PostStep(), this, &RigidBodyCharacterController::OnPostStep);
    SignalSubscribe(kitWorld->PostSolve(), this, &RigidBodyCharacterController::OnPostSolve);
    m_subscribed = true;
    return true;
}

bool RigidBodyCharacterController::CreateBody(bool addToWorld)
{
    if (m_builder == nullptr || m_registry == nullptr)
        return false;
    kit::Shape* shape = m_builder->CreateShapeCached(m_desc, m_userData);
    if (shape == nullptr)
        return false;
    // Creation changes the world: hold it exclusively, as every body creation does.
    PhysicsWorldWriteAccess access(m_world);
    kit::World* world = access.GetWritableWorld();
    kit::Writer* writer = access.GetWriter();
    if (world == nullptr || writer == nullptr) {
        shape->RemoveReference();
        return false;
    }
    const double position[3] = {m_desc.position[0], m_desc.position[1], m_desc.position[2]};
    const kit::Quat rotation = EulerToQuaternion({m_desc.rotation[0], m_desc.rotation[1], m_desc.rotation[2]});
    kit::CharacterBody* character = kit::CharacterBody::Create(shape, *world, position, rotation, m_desc.mass, m_key);
    shape->RemoveReference();
    if (character == nullptr)
        return false;
    if (!addToWorld)
        writer->RemoveBody(character->Body());
    if (!m_registry->Register(m_key, m_world, character->Body(), *writer, false, m_userValue)) {
        character->RemoveReference();
        return false;
    }
    m_character = character;
    m_body = character->Body();
    return true;
}

void RigidBodyCharacterController::Detach()
{
    {
        PhysicsWorldWriteAccess access(m_world);
        if (kit::World* world = access.GetWritableWorld(); world != nullptr && m_subscribed) {
            SignalUnsubscribe(world->PreStep(), this, &RigidBodyCharacterController::OnPreStep);
            SignalUnsubscribe(world->PostStep(), this, &RigidBodyCharacterController::OnPostStep);
            SignalUnsubscribe(world->PostSolve(), this, &RigidBodyCharacterController::OnPostSolve);
        }
        m_subscribed = false;
        if (m_character != nullptr) {
            if (m_registry != nullptr)
                m_registry->Forget(m_key);
            // The last reference destroys the kit body.
            m_character->RemoveReference();
            m_character = nullptr;
            m_body = -1;
        }
    }
    CharacterController::Detach();
}

bool RigidBodyCharacterController::BodySimulated(const kit::World& world) const
{
    bool simulated = false;
    return IsSimulated(world.GetReader(), &simulated) && simulated;
}

void RigidBodyCharacterController::OnPreStep(void* object, kit::World* world, const kit::StepInfo& step)
{
    auto* self = static_cast<RigidBodyCharacterController*>(object);
    if (self->m_character == nullptr || !self->BodySimulated(*world))
        return;
    self->m_character->SetMaxSlopeCos(std::cos(self->m_desc.params.proxy.mover.slopeLimit * 0.017453292f));
    self->m_step = step;
}

void RigidBodyCharacterController::OnPostStep(void* object, kit::World* world, const kit::StepInfo& step)
{
    (void)step;
    auto* self = static_cast<RigidBodyCharacterController*>(object);
    if (self->m_character == nullptr || !self->BodySimulated(*world))
        return;
    kit::Vec4 normal;
    self->m_supportState = static_cast<uint8_t>(self->m_character->CheckSupport(self->m_step, &normal));
    self->m_surfaceNormal = normal;
    kit::Vec4 v = self->wantedVelocity;
    if (self->rising == 0 && self->m_supportState != 0)
        v = v - normal * v.Dot3(normal);
    v.w = 0.0f;
    self->m_character->SetLinearVelocity(v, self->rising != 0);
}

void RigidBodyCharacterController::OnPostSolve(void* object, kit::World* world)
{
    (void)object;
    (void)world;
}
