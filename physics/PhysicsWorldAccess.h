#pragma once
// Scoped access to one of the two physics worlds. An access object takes its world's lock in
// its constructor (shared for PhysicsWorldReadAccess, exclusive for PhysicsWorldWriteAccess)
// and releases it in its destructor; the world, reader and writer it hands out are valid only
// while it lives. The locks are not re-entrant: code that holds an access never makes a second
// one for the same world, and code that needs both worlds takes world 0's first.
//
// An index other than 0 and 1 (also 2 from an empty layer mask) locks nothing and every getter
// answers null; with no world system or no world the lock is still taken and the getters
// answer null.
#include "physics/CollisionFilter.h"

#include <cstdint>

namespace host {
class ReaderWriterLock;
}
namespace kit {
class Reader;
class World;
class Writer;
}  // namespace kit
class PhysicsWorldPair;

// 1 when any of bits 16-41 is set; otherwise 0 when any of bits 0-15 is; otherwise 2 (none).
int32_t WorldIndexFromLayerMask(LayerMask mask);

class PhysicsWorldAccess {
public:
    virtual ~PhysicsWorldAccess() = default;
    PhysicsWorldAccess(const PhysicsWorldAccess&) = delete;
    PhysicsWorldAccess& operator=(const PhysicsWorldAccess&) = delete;

    virtual kit::World* GetWritableWorld() const { return nullptr; }
    virtual kit::World* GetWorld() const { return nullptr; }
    virtual const kit::Reader* GetReader() const { return nullptr; }
    virtual kit::Writer* GetWriter() const { return nullptr; }

    int32_t WorldIndex() const { return m_index; }
    bool HoldsLock() const { return m_lock != nullptr; }

protected:
    explicit PhysicsWorldAccess(int32_t index);
    kit::World* SlotWorld() const;

    int32_t m_index = -1;
    PhysicsWorldPair* m_pair = nullptr;
    host::ReaderWriterLock* m_lock = nullptr;
};

// A layer mask, for the access constructors that choose their world by it.
struct ForLayerMask {
    LayerMask mask;
};

class PhysicsWorldReadAccess final : public PhysicsWorldAccess {
public:
    explicit PhysicsWorldReadAccess(int32_t index);
    explicit PhysicsWorldReadAccess(ForLayerMask layers);
    ~PhysicsWorldReadAccess() override;

    kit::World* GetWorld() const override { return SlotWorld(); }
    const kit::Reader* GetReader() const override;
};

class PhysicsWorldWriteAccess final : public PhysicsWorldAccess {
public:
    explicit PhysicsWorldWriteAccess(int32_t index);
    ~PhysicsWorldWriteAccess() override;

    kit::World* GetWritableWorld() const override { return SlotWorld(); }
    kit::World* GetWorld() const override { return SlotWorld(); }
    const kit::Reader* GetReader() const override;
    kit::Writer* GetWriter() const override;
};

// The read access of the public queries: it also waits while a step or an origin move runs,
// before and after it takes the lock, because the kit may not be read while it steps and the
// origin is read without a lock.
class PhysicsWorldQueryAccess final : public PhysicsWorldAccess {
public:
    explicit PhysicsWorldQueryAccess(ForLayerMask layers);
    ~PhysicsWorldQueryAccess() override;

    kit::World* GetWorld() const override { return SlotWorld(); }
    const kit::Reader* GetReader() const override;
};

// Holds world 0's lock exclusively for a scope, with its access record in inline storage (no
// heap allocation). For the physics integration's changes of character and ragdoll bodies.
class PhysicsWorldWriteLock {
public:
    PhysicsWorldWriteLock();
    ~PhysicsWorldWriteLock();
    PhysicsWorldWriteLock(const PhysicsWorldWriteLock&) = delete;
    PhysicsWorldWriteLock& operator=(const PhysicsWorldWriteLock&) = delete;

    const PhysicsWorldAccess& Access() const { return *m_access; }

private:
    alignas(PhysicsWorldWriteAccess) unsigned char m_storage[sizeof(PhysicsWorldWriteAccess)];
    PhysicsWorldWriteAccess* m_access;
};
