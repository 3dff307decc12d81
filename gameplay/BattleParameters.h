#pragma once
// BattleParameters: a character's battle state: 24 slot values and the conditions that hold
// (defeated is condition 3 or 7). Owned by the character's combat component; the character
// component keeps a pointer. Main thread.
#include <cstdint>

class BattleParameters {
public:
    static constexpr uint32_t kSlotCount = 24;
    static constexpr uint32_t kConditionCount = 64;
    static constexpr uint32_t kConditionDefeated = 3;
    static constexpr uint32_t kConditionDefeatedAlternate = 7;
    static constexpr uint32_t kConditionHoldsGround = 17;

    bool HasCondition(uint32_t condition) const
    {
        return condition < kConditionCount && ((m_conditions >> condition) & 1) != 0;
    }
    void SetCondition(uint32_t condition, bool on)
    {
        if (condition < kConditionCount) {
            const uint64_t bit = uint64_t(1) << condition;
            m_conditions = on ? (m_conditions | bit) : (m_conditions & ~bit);
        }
    }
    bool IsDefeated() const { return HasCondition(kConditionDefeated) || HasCondition(kConditionDefeatedAlternate); }
    // The factor the character's time runs at under its status effects (1: normal).
    float GetTimeScale() const { return timeScale; }
    float timeScale = 1.0f;
    float slotValues[kSlotCount] = {};

private:
    uint64_t m_conditions = 0;
};
