#pragma once
// TargetPointManager: makes the target points from a fixed pool of 224, keeps the live ones in
// an active list and re-reads each one's position from its source once per frame (phase 282).
// One instance, created by the world-system builder and reached through g_targetPointManager
// from then until the builder's destroy pass; points must be released before it is destroyed
// (the pool goes with it). Create, the points' last release, Update and Shutdown take the
// manager's lock and may run on any thread.
#include <cstddef>
#include <cstdint>

#include "game/services/TargetPoint.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"

class DeltaTimer;

class TargetPointManager : public WorldObject<TargetPointManager> {
public:
    static constexpr uint32_t kCapacity = 224;

    TargetPointManager();
    ~TargetPointManager() override;

    // A new point (kind 0, state bit 0, one reference for the caller) at the tail of the active
    // list; null and 0x96020000 reported when all 224 are in use.
    TargetPoint* Create();
    // Re-reads every active point from its source, in list order.
    void Update(DeltaTimer& timer);

    // Registers the frame step.
    bool Initialize() override;
    // Unlinks every point from the active list (the points stay with their holders).
    void Shutdown() override;

    uint32_t GetActiveCount() const;
    uint32_t GetFreeCount() const;

private:
    friend class TargetPoint;

    union Slot {
        Slot* nextFree;
        alignas(TargetPoint) unsigned char storage[sizeof(TargetPoint)];
    };

    void Unlink(TargetPoint* point);
    void FreeBlock(TargetPoint* point);

    mutable host::CriticalSection m_lock;
    Slot m_slots[kCapacity];
    Slot* m_free = nullptr;
    TargetPoint* m_first = nullptr;  // the active list, oldest first
    TargetPoint* m_last = nullptr;
    uint32_t m_active = 0;
    uint32_t m_used = 0;
};

extern TargetPointManager* g_targetPointManager;
