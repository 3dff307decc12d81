#pragma once
// WeaponStats: the snapshot of an attacker that every attack and hit carries: its definition row
// (data table 26), a short list of status ids passed on unchanged, the attacker and its group,
// a caller's context id, its battle level and two flags. A plain value copied by value.
//
// Init fills what it can find of the attacker through the installed attacker source (the
// entity side installs it with SetWeaponStatsSource); without a source, or for an attacker that
// no longer exists, the record keeps only the ids and the definition row.
#include <cstdint>

struct DataRow;
struct WeaponStats;

// Fills the attacker's group, level and flags into the record; false when the attacker is gone.
using WeaponStatsSource = bool (*)(uint32_t attackerId, WeaponStats& stats);
// Installs the source (null removes it).
void SetWeaponStatsSource(WeaponStatsSource source);

struct WeaponStats {
    static constexpr uint32_t kMaxExtraIds = 8;
    // Flags.
    static constexpr uint32_t kPlayerCharacter = 0x1;
    static constexpr uint32_t kOutOfPlay = 0x2;

    const DataRow* definitionRow = nullptr;
    uint64_t extraIdCount = 0;
    uint32_t extraIds[kMaxExtraIds] = {};
    uint32_t attackerId = 0;
    uint32_t attackerGroup = 0;
    uint32_t reservedA = 0;
    uint32_t contextId = 0;
    uint32_t level = 0;
    uint32_t reservedB = 0;
    uint32_t reservedC = 0;
    float reservedD = 0.0f;
    uint32_t flags = 0;
    uint32_t reservedE = 0;

    // Clears the record and fills it for the attacker: the ids, the definition row (none for a
    // definition id of 0) and what the attacker source knows of it.
    void Init(uint32_t attackerIdValue, uint32_t definitionId, uint32_t contextIdValue);
};
