#pragma once
// ObjectBreakerComponent (component type 44): the attached objects of a character that break
// destructible objects on contact (volumes of kind 23, which the attached-object component hands
// over as it makes them), each with the damage kind of its data. Each frame every enabled, active
// breaker collects the bodies it overlaps and deals breaker damage to the destructibles among
// them. Holds at most 32 entries; the objects belong to the attached-object component. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/PooledComponentManager.h"

class AttachedCollisionObject;
class DeltaTimer;

class ObjectBreakerComponent final : public TypedComponent<ObjectBreakerComponent> {
public:
    static constexpr uint32_t kMaxEntries = 32;
    static constexpr uint32_t kMaxOverlaps = 32;
    static constexpr uint64_t kBreakableLayers = 0x4000000000ull;
    // The volume kind of the bodies that can be broken.
    static constexpr int32_t kBreakableKind = 24;

    struct Entry {
        AttachedCollisionObject* object = nullptr;
        uint32_t damageKind = 0;
    };

    // Appends an entry; a full list refuses the 33rd (false) and keeps what it has.
    bool AddEntry(AttachedCollisionObject* object, uint32_t damageKind);
    void Shutdown(Entity* entity) override;

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_count); }
    const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }
    // The frame's step over every entry (see the class comment).
    void Update();

private:
    uint64_t m_count = 0;
    Entry m_entries[kMaxEntries];
};

class ObjectBreakerComponentManager final : public PooledComponentManager<ObjectBreakerComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void UpdatePhase(DeltaTimer& timer);
};
