#pragma once
// AttackVolume: one live attack of a character, shared by counted references (the attacker's
// attack list, the hit detection). Volumes come from an AttackVolumePool, which keeps them on its
// live list; the last release takes a volume off that list and frees it through the pool.
// References may be dropped on any thread; the pool's list is locked.
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"

class AttackVolumePool;
struct DataRow;

// The rows of an attack (data table 32): the base row and an override that replaces it while set.
struct AttackData {
    const DataRow* base = nullptr;
    const DataRow* override = nullptr;
    // The row in use.
    const DataRow* GetRow() const { return override != nullptr ? override : base; }
};

// What a catch attack carries: its row, the widest angle (radians) from the victim's forward
// direction it catches from, and two values the victim records.
struct CatchRecord {
    const DataRow* row = nullptr;
    float maxAngle = 0.0f;
    uint32_t values[2] = {};
};

// The object that attacks (kind 0: none; 13 carries a catch record) and where it is.
struct AttackingObject {
    static constexpr uint32_t kCatchKind = 13;
    uint32_t kind = 0;
    CatchRecord catchRecord;
    WorldPosition position;
};


class AttackVolume final : public RefCountedObject {
public:
    explicit AttackVolume(AttackVolumePool* pool) : m_pool(pool) {}

    // The per-target hit count, reset when the attacker lets the volume go.
    uint32_t perTargetCount = 0;

    // Kinds 1 to 3 hit, 4 pushes, 6 probes, 7 aims at a non-character target, 8 catches.
    uint32_t kind = 0;
    AttackData data;
    uint32_t attackerId = 0;
    // The entity whose effects show the hit (0: the attacker's).
    uint32_t effectOwnerId = 0;
    // Where the attack started, and where it hit when it knows.
    WorldPosition origin;
    bool hasHitPosition = false;
    WorldPosition hitPosition;
    AttackingObject attackingObject;

protected:
    void Destroy() override;

private:
    AttackVolumePool* m_pool;
};

class AttackVolumePool {
public:
    AttackVolumePool() = default;
    ~AttackVolumePool();
    AttackVolumePool(const AttackVolumePool&) = delete;
    AttackVolumePool& operator=(const AttackVolumePool&) = delete;

    // A new volume with one reference for the caller, on the live list; null without memory.
    AttackVolume* Create();
    uint32_t GetLiveCount() const;

private:
    friend class AttackVolume;
    void Free(AttackVolume* volume);

    mutable std::mutex m_lock;
    std::unordered_set<AttackVolume*> m_live;
};
