// The body interface's character controller: its stored settings, its body's filter, shape
// and teleports, and the bodies attached to it.
#include "physics/CharacterController.h"
#include "physics/PhysicsBodyInterface.h"

#include "host/kit/kit_world.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldAccess.h"
#include "platform/memory/AllocationCalls.h"

#include <algorithm>
#include <cstring>

bool PhysicsBodyInterface::IsControllerBody(BodyKey key) const
{
    if (m_controller == nullptr)
        return false;
    int64_t body;
    int32_t world;
    return m_registry.Find(key, &body, &world) && world == kDynamicWorld && body == m_controller->Body();
}

bool PhysicsBodyInterface::RequestSupportCheck(BodyKey key)
{
    return IsControllerBody(key) && m_controller->RequestSupportCheck();
}

bool PhysicsBodyInterface::AddAttached(int64_t body)
{
    if (m_attachedCount == m_attachedCapacity) {
        const int32_t capacity = std::max(4, m_attachedCapacity * 2);
        Allocator* heap = GetPhysicsHeap(PhysicsHeap::World);
        auto* grown = static_cast<int64_t*>(AllocateMemory(static_cast<uint64_t>(capacity) * sizeof(int64_t), heap));
        if (grown == nullptr)
            return false;
        if (m_attachedCount > 0)
            std::memcpy(grown, m_attached, static_cast<size_t>(m_attachedCount) * sizeof(int64_t));
        FreeMemory(m_attached, static_cast<uint64_t>(m_attachedCapacity) * sizeof(int64_t), heap);
        m_attached = grown;
        m_attachedCapacity = capacity;
    }
    m_attached[m_attachedCount++] = body;
    return true;
}

void PhysicsBodyInterface::RemoveAttached(int64_t body)
{
    for (int32_t i = 0; i < m_attachedCount; ++i) {
        if (m_attached[i] == body) {
            m_attached[i] = m_attached[--m_attachedCount];
            return;
        }
    }
}

bool PhysicsBodyInterface::ReconfigureController(BodyKey key, const CollisionFilter& filter, const BodyShapeDesc& desc,
                                                 const Vector3& position, const Vector3& rotation)
{
    if (!IsControllerBody(key))
        return false;
    PhysicsWorldWriteAccess access(m_controller->World());
    kit::Writer* writer = access.GetWriter();
    if (writer == nullptr)
        return false;
    const int64_t controllerBody = m_controller->Body();
    for (int32_t i = 0; i < m_attachedCount; ++i)
        writer->Detach(m_attached[i]);
    const bool result = m_controller->Reconfigure(filter.ToFilterWord(), desc, position, rotation, *writer);
    for (int32_t i = 0; i < m_attachedCount; ++i) {
        writer->SetMotion(m_attached[i], kit::MotionType::Keyframed);
        writer->Attach(m_attached[i], controllerBody);
    }
    return result;
}

bool PhysicsBodyInterface::SetControllerFilter(BodyKey key, const CollisionFilter& filter)
{
    return IsControllerBody(key) && m_controller->ApplyFilter(filter.ToFilterWord());
}

bool PhysicsBodyInterface::SetControllerMode(BodyKey key, uint8_t mode)
{
    if (!IsControllerBody(key))
        return false;
    m_controller->mode = mode;
    m_controller->ApplyFilter(m_controller->FilterWord());
    return true;
}

bool PhysicsBodyInterface::GetControllerMode(BodyKey key, uint8_t* out)
{
    *out = IsControllerBody(key) ? m_controller->mode : 0;
    return true;
}

bool PhysicsBodyInterface::SetControllerTuning(BodyKey key, uint8_t keepGrounded, float value)
{
    if (!(value >= kSmallestDimension) || !IsControllerBody(key))
        return false;
    m_controller->keepGrounded = keepGrounded;
    m_controller->tuningValue = value;
    return true;
}

bool PhysicsBodyInterface::GetControllerTuning(BodyKey key, uint8_t* keepGrounded, float* value)
{
    if (!IsControllerBody(key)) {
        *keepGrounded = 0;
        return false;
    }
    *keepGrounded = m_controller->keepGrounded;
    *value = m_controller->tuningValue;
    return true;
}

bool PhysicsBodyInterface::SetControllerLevel(BodyKey key, int32_t level)
{
    if (!IsControllerBody(key))
        return false;
    m_controller->level = std::clamp(level, 0, 4);
    return true;
}

bool PhysicsBodyInterface::GetControllerLevel(BodyKey key, int32_t* out)
{
    *out = IsControllerBody(key) ? m_controller->level : 0;
    return true;
}

bool PhysicsBodyInterface::AttachToController(BodyKey key)
{
    int64_t body;
    int32_t world;
    if (m_controller == nullptr || !Find(key, &body, &world) || world != m_controller->World() ||
        body == m_controller->Body())
        return false;
    PhysicsWorldWriteAccess access(world);
    kit::Writer* writer = access.GetWriter();
    if (writer == nullptr || !AddAttached(body))
        return false;
    writer->SetMotion(body, kit::MotionType::Keyframed);
    writer->Attach(body, m_controller->Body());
    return true;
}

bool PhysicsBodyInterface::DetachFromController(BodyKey key)
{
    int64_t body;
    int32_t world;
    if (!Find(key, &body, &world))
        return false;
    PhysicsWorldWriteAccess access(world);
    RemoveAttached(body);
    if (kit::Writer* writer = access.GetWriter())
        writer->Detach(body);
    return true;
}

bool PhysicsBodyInterface::SetControllerFlag(BodyKey key, uint8_t flag)
{
    if (IsControllerBody(key))
        m_controller->followSupport = flag;
    return true;
}

uint8_t PhysicsBodyInterface::GetControllerFlag(BodyKey key)
{
    return IsControllerBody(key) ? m_controller->followSupport : 0;
}

bool PhysicsBodyInterface::TeleportController(BodyKey key, const Vector3& position, const Vector3& rotation)
{
    if (!IsControllerBody(key))
        return false;
    PhysicsWorldWriteAccess access(m_controller->World());
    kit::Writer* writer = access.GetWriter();
    const int64_t body = m_controller->Body();
    if (writer == nullptr || !writer->IsValid(body))
        return false;
    const kit::BodyId parent = writer->AttachParent(body);
    if (parent != kit::kInvalidBodyId)
        writer->Detach(body);
    const bool moved = m_controller->Teleport(position, rotation, false, *writer);
    if (parent != kit::kInvalidBodyId)
        writer->Attach(body, parent);
    return moved;
}

bool PhysicsBodyInterface::IsControllerSupported(BodyKey key, bool* out)
{
    *out = false;
    if (!IsControllerBody(key))
        return false;
    *out = true;
    PhysicsWorldReadAccess access(m_controller->World());
    const kit::Reader* reader = access.GetReader();
    bool simulated = false;
    if (reader == nullptr || !m_controller->IsSimulated(*reader, &simulated))
        return false;
    if (simulated)
        *out = m_controller->IsSupported();
    return true;
}

bool PhysicsBodyInterface::GetSupportInfo(BodyKey key, SupportInfo* out)
{
    *out = SupportInfo{};
    return IsControllerBody(key) && m_controller->GetSupportInfo(out);
}

bool PhysicsBodyInterface::SetControllerBodyActive(bool active)
{
    if (m_controller == nullptr)
        return false;
    PhysicsWorldWriteAccess access(m_controller->World());
    kit::Writer* writer = access.GetWriter();
    return writer != nullptr && writer->SetActive(m_controller->Body(), active);
}
