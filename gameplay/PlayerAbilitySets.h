#pragma once
// PlayerAbilitySets: the player's ability sets (at most eleven, each of one type), the current
// one and which are equipped. Each AbilitySet keeps its row, its values, a ready report, a 16-bit
// state and its ability gauge. Held by the PlayerController; the abilities themselves fill the
// sets in. Main thread.
#include <climits>
#include <cstdint>

#include "gameplay/CharacterAbilitySet.h"

struct DataRow;

class AbilitySet {
public:
    static constexpr uint32_t kValueCount = 16;

    uint32_t GetTypeId() const { return typeId; }
    // Value `index` of the set (0 past the last).
    int32_t GetValue(uint32_t index) const { return index < kValueCount ? values[index] : 0; }
    // Adds to the set's ability gauge (not below 0).
    void AddToGauge(int32_t amount)
    {
        const int64_t next = int64_t(gauge) + amount;
        gauge = next < 0 ? 0 : (next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next));
    }

    // The shared resources of the set's companions, held while the player's characters exist.
    void RequestResources() const { companions.RequestResources(); }
    bool AreResourcesReady() const { return companions.AreResourcesReady(); }
    void ReleaseResources() const { companions.ReleaseResources(); }

    uint32_t typeId = 0;
    const DataRow* row = nullptr;
    CharacterAbilitySet companions;
    int32_t values[kValueCount] = {};
    bool ready = false;
    uint16_t state = 0;
    int32_t gauge = 0;
    bool equipped = false;
};

class PlayerAbilitySets {
public:
    static constexpr uint32_t kMaxSets = 11;

    // The set of that type, or null.
    AbilitySet* FindSet(uint32_t type);
    const AbilitySet* FindSet(uint32_t type) const;
    // Makes the set of the type (the existing one when there is one); null when all eleven are
    // taken or for type 0.
    AbilitySet* AddSet(uint32_t type);
    // The selected set, or null.
    AbilitySet* GetCurrentSet() { return m_current < m_count ? &m_sets[m_current] : nullptr; }
    const AbilitySet* GetCurrentSet() const { return m_current < m_count ? &m_sets[m_current] : nullptr; }
    // Selects the set of the type (false when there is none).
    bool SelectSet(uint32_t type);
    // Slot `index` (0 to 10) when a set is there, else null.
    AbilitySet* GetSlot(uint32_t index) { return index < m_count ? &m_sets[index] : nullptr; }
    const AbilitySet* GetSlot(uint32_t index) const { return index < m_count ? &m_sets[index] : nullptr; }
    // The unlock bit of a set type (types 0 to 63).
    void SetUnlocked(uint32_t type, bool on)
    {
        if (type < 64) {
            m_unlocked = on ? (m_unlocked | (uint64_t(1) << type)) : (m_unlocked & ~(uint64_t(1) << type));
        }
    }
    bool IsUnlocked(uint32_t type) const { return type < 64 && ((m_unlocked >> type) & 1) != 0; }
    bool IsEquipped(uint32_t type) const
    {
        const AbilitySet* set = FindSet(type);
        return set != nullptr && set->equipped;
    }

    // Set while the ability sets are in use.
    uint8_t inUse = 0;

private:
    AbilitySet m_sets[kMaxSets];
    uint32_t m_count = 0;
    uint32_t m_current = kMaxSets;
    uint64_t m_unlocked = 0;
};

// Whether the player has unlocked the ability set of that type (false without a player
// controller).
bool IsAbilitySetUnlocked(uint32_t type);
