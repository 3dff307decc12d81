#pragma once
// HitDetectionSystem: per-frame hit detection. One instance, created by the world-system builder
// and reached through g_hitDetectionSystem from then until the builder's destroy pass. It makes
// the attack volumes (from a pool of 64) and hands each live one a slot number (0 to 511) by
// which hit histories know it; a removed attack's number is given back by the next apply phase.
// Its frame operations do nothing yet. Main thread only.
#include <bitset>
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "gameplay/AttackVolume.h"

struct WeaponStats;

// The entity of the attacker's current usable target (0: none, or a target bound to no entity).
using AttackerTargetSource = uint32_t (*)(uint32_t attackerId);
// Installs the source the entity side gives (null removes it; without one no attack gets an
// exclusive target).
void SetAttackerTargetSource(AttackerTargetSource source);

class HitDetectionSystem : public WorldObject<HitDetectionSystem> {
public:
    static constexpr uint32_t kPoolSize = 64;
    static constexpr uint32_t kSlotCount = 512;

    HitDetectionSystem() = default;
    ~HitDetectionSystem() override;

    // A new attack with one reference for the caller: the attacker's snapshot, row (attack row
    // id, 0) of data table 32 and the action id, the lowest free slot number (0 without marking
    // when all are in use), the attacker's current target as its exclusive target when the row
    // has byte 253 set, flag 0x10 for the player character's attacks of source mode 1 whose
    // row leaves byte 257 clear. Null (reported as 0x96020000) when the pool is exhausted.
    AttackVolume* CreateAttack(const WeaponStats& stats, uint32_t attackRowId, uint32_t actionId);
    // A live attack leaves the live list, its bodies go back and its slot number waits for the
    // next apply phase; other volumes are ignored.
    void RemoveAttack(AttackVolume* volume);
    // The end of the apply phase: the numbers of the attacks removed since the last one are free.
    void RecycleRemovedSlots();

    bool IsSlotInUse(uint32_t slot) const { return slot < kSlotCount && m_slotsInUse.test(slot); }
    const std::vector<AttackVolume*>& GetLiveAttacks() const { return m_live; }
    AttackVolumePool& GetPool() { return m_pool; }

private:
    AttackVolumePool m_pool{kPoolSize};
    std::vector<AttackVolume*> m_live;
    std::bitset<kSlotCount> m_slotsInUse;
    std::bitset<kSlotCount> m_removedSlots;
};

extern HitDetectionSystem* g_hitDetectionSystem;
