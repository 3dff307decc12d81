#include "physics/PhysicsWorldAccess.h"

#include "host/kit/kit_world.h"
#include "physics/PhysicsWorldPair.h"
#include "physics/PhysicsWorldSystem.h"

#include <cstring>
#include <new>

int32_t WorldIndexFromLayerMask(LayerMask mask)
{
    if ((mask & 0x3FFFFFF0000ull) != 0)
        return 1;
    if ((mask & 0xFFFFull) != 0)
        return 0;
    return 2;
}

PhysicsWorldAccess::PhysicsWorldAccess(int32_t index) : m_index(index)
{
    PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    m_pair = system != nullptr ? system->GetWorldPair() : nullptr;
    if (m_pair != nullptr && (index == 0 || index == 1))
        m_lock = m_pair->GetLock(index);
}

kit::World* PhysicsWorldAccess::SlotWorld() const { return m_lock != nullptr ? m_pair->GetWorld(m_index) : nullptr; }

PhysicsWorldReadAccess::PhysicsWorldReadAccess(int32_t index) : PhysicsWorldAccess(index)
{
    if (m_lock != nullptr)
        m_lock->LockShared();
}

PhysicsWorldReadAccess::PhysicsWorldReadAccess(ForLayerMask layers)
    : PhysicsWorldReadAccess(WorldIndexFromLayerMask(layers.mask))
{
}

PhysicsWorldReadAccess::~PhysicsWorldReadAccess()
{
    if (m_lock != nullptr)
        m_lock->UnlockShared();
}

const kit::Reader* PhysicsWorldReadAccess::GetReader() const
{
    kit::World* world = SlotWorld();
    return world != nullptr ? &world->GetReader() : nullptr;
}

PhysicsWorldQueryAccess::PhysicsWorldQueryAccess(ForLayerMask layers)
    : PhysicsWorldAccess(WorldIndexFromLayerMask(layers.mask))
{
    if (m_lock == nullptr)
        return;
    PhysicsWorldSystem* system = PhysicsWorldSystem::Get();
    for (;;) {
        system->WaitForSteppingGate();
        m_lock->LockShared();
        // A step that began meanwhile holds no lock while the kit steps: wait for it again.
        if (!system->IsSteppingGateRaised())
            return;
        m_lock->UnlockShared();
    }
}

PhysicsWorldQueryAccess::~PhysicsWorldQueryAccess()
{
    if (m_lock != nullptr)
        m_lock->UnlockShared();
}

const kit::Reader* PhysicsWorldQueryAccess::GetReader() const
{
    kit::World* world = SlotWorld();
    return world != nullptr ? &world->GetReader() : nullptr;
}

PhysicsWorldWriteAccess::PhysicsWorldWriteAccess(int32_t index) : PhysicsWorldAccess(index)
{
    if (m_lock != nullptr)
        m_lock->LockExclusive();
}

PhysicsWorldWriteAccess::~PhysicsWorldWriteAccess()
{
    if (m_lock != nullptr)
        m_lock->UnlockExclusive();
}

const kit::Reader* PhysicsWorldWriteAccess::GetReader() const
{
    kit::World* world = SlotWorld();
    return world != nullptr ? &world->GetReader() : nullptr;
}

kit::Writer* PhysicsWorldWriteAccess::GetWriter() const
{
    kit::World* world = SlotWorld();
    return world != nullptr ? &world->GetWriter() : nullptr;
}

PhysicsWorldWriteLock::PhysicsWorldWriteLock()
{
    std::memset(m_storage, 0, sizeof(m_storage));
    m_access = new (m_storage) PhysicsWorldWriteAccess(0);
}

PhysicsWorldWriteLock::~PhysicsWorldWriteLock() { m_access->~PhysicsWorldWriteAccess(); }
