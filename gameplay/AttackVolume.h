#pragma once
// AttackVolume: one live attack of a character, shared by counted references (the attacker's
// attack list, the hit detection). Volumes come from an AttackVolumePool, which keeps them on its
// live list; the last release takes a volume off that list and frees it through the pool.
// References may be dropped on any thread; the pool's list is locked.
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "platform/core/RefCountedObject.h"

class AttackVolumePool;

class AttackVolume final : public RefCountedObject {
public:
    explicit AttackVolume(AttackVolumePool* pool) : m_pool(pool) {}

    // The per-target hit count, reset when the attacker lets the volume go.
    uint32_t perTargetCount = 0;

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
