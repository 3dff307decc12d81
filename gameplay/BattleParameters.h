#pragma once
// BattleParameters: a character's battle state: HP, the conditions that hold (each with five
// reason bits; defeated is condition 3 or 7), a flag word, the hit-pause value, the special gauge
// and 24 slot values. Embedded in the character's combat component, which rebuilds it at set-up;
// the character component keeps a pointer. Main thread.
#include <cstdint>

struct DataRow;
struct StatusEffectRequest;
class StatusEffectBlock;

class BattleParameters {
public:
    static constexpr uint32_t kSlotCount = 24;
    static constexpr uint32_t kConditionCount = 64;
    static constexpr uint32_t kReasonCount = 5;
    static constexpr uint32_t kConditionDefeated = 3;
    static constexpr uint32_t kConditionDefeatedAlternate = 7;
    static constexpr uint32_t kConditionHoldsGround = 17;
    static constexpr uint32_t kFlagBattleState = 0x20;
    // Set: a checkpoint restore leaves the battle value alone.
    static constexpr uint32_t kFlagKeepBattleValue = 0x400;

    // While any of the condition's reason bits is set.
    bool HasCondition(uint32_t condition) const
    {
        return condition < kConditionCount && m_conditionReasons[condition] != 0;
    }
    // Sets or clears reason bit `reason` (0 to 4) of the condition; others are ignored.
    void SetCondition(uint32_t condition, bool on, uint32_t reason = 0)
    {
        if (condition < kConditionCount && reason < kReasonCount) {
            const uint8_t bit = static_cast<uint8_t>(1u << reason);
            m_conditionReasons[condition] = on ? (m_conditionReasons[condition] | bit) : (m_conditionReasons[condition] & ~bit);
        }
    }
    bool IsDefeated() const { return HasCondition(kConditionDefeated) || HasCondition(kConditionDefeatedAlternate); }
    // The factor the character's time runs at under its status effects (1: normal).
    float GetTimeScale() const { return timeScale; }
    float timeScale = 1.0f;
    void SetDefeated() { SetCondition(kConditionDefeated, true, 0); }

    // Keeps the definition id, the entity and the definition's row of data table 26.
    void Initialize(uint32_t definitionId, uint32_t entityId);
    // Ends the battle state: every status effect of the bound entries ends.
    void Shutdown();

    // HP moves by `amount` and stays within 0 and the maximum.
    void AddHp(int32_t amount);
    // The special gauge grows by `amount` up to its maximum, unless it is locked.
    void AddSpecialGauge(uint32_t amount)
    {
        if (!specialGaugeLocked) {
            const uint64_t sum = uint64_t(specialGauge) + amount;
            specialGauge = sum > maxSpecialGauge ? maxSpecialGauge : static_cast<uint32_t>(sum);
        }
    }
    uint32_t GetMaxSpecialGauge() const { return maxSpecialGauge; }
    int32_t GetMaxHp() const { return maxHp; }
    // HP x 100 / maximum HP in whole numbers; 0 without a maximum.
    int32_t GetHpPercent() const { return maxHp > 0 ? static_cast<int32_t>(int64_t(hp) * 100 / maxHp) : 0; }

    // The battle level, clamped to the rows of data table 45 (0 without the table).
    void SetLevel(int32_t value);
    int32_t GetLevel() const { return level; }

    // The status-effect entries: the block of the combat component that embeds these parameters
    // (null until it binds it).
    void BindStatusEffects(StatusEffectBlock* block) { m_statusEffects = block; }
    StatusEffectBlock* GetStatusEffects() const { return m_statusEffects; }
    // While the status is applied to the character.
    bool HasStatusEffect(uint32_t statusId) const;
    // The value of the status's entry, 0 when it is not applied.
    int32_t GetStatusEffectValue(uint32_t statusId) const;
    // Applies the request's status (with its seconds and its row) to the bound entries when the
    // status has a row of data table 115; an unknown status, or no bound entries, changes nothing.
    // True when applied.
    bool ApplyStatusEffectFromRecord(uint32_t entityId, const StatusEffectRequest& request);
    // Applies the status with the value (no duration: until ended) to the bound entries; false
    // without them.
    bool ApplyStatusEffect(uint32_t statusId, float value);
    // Ends the status; false when it is not applied.
    bool EndStatusEffect(uint32_t statusId);

    // Slots: a character with a part group (column 24 of its character row) has one part slot
    // per row of data table 322 under that group; each slot's value is its part's state.
    // The slot's part kind (column 1 of row (group, slot) of data table 322; 0 without one).
    uint32_t GetSlotKind(uint32_t slot) const;
    // The row of data table 196 for the slot's part kind and its state (null without one).
    const DataRow* GetSlotStateRow(uint32_t slot) const;
    // The model-parameter row (data table 321) the slot's state shows (column 2 of its state
    // row; 0 without one).
    uint32_t GetSlotParameterRowId(uint32_t slot) const;
    // The character's slot took a value: it becomes the slot's state (slots past 23 have none).
    void OnSlotValueChanged(uint32_t entityId, uint32_t slot, int32_t value);

    uint32_t GetDefinitionId() const { return m_definitionId; }
    uint32_t GetEntityId() const { return m_entityId; }
    const DataRow* GetCharacterRow() const { return m_characterRow; }
    // The row of data table 45 for the battle level (null without the table).
    const DataRow* GetLevelRow() const;

    int32_t hp = 0;
    int32_t maxHp = 0;
    uint16_t percentage = 100;
    uint32_t flags = 0;
    float pauseValue = 0.0f;
    float holdValue = 999.0f;
    uint32_t specialGauge = 0;
    uint32_t maxSpecialGauge = 0;
    bool specialGaugeLocked = false;
    int32_t level = 0;
    // The value a checkpoint keeps and restores.
    int32_t battleValue = 0;
    int32_t slotValues[kSlotCount] = {};
    // Bit 0: the character evades stance hits.
    uint8_t evadeBits = 0;
    // How many counters the character may still make (0: none).
    uint32_t counterAllowance = 0;

private:
    uint8_t m_conditionReasons[kConditionCount] = {};
    uint32_t m_definitionId = 0;
    uint32_t m_entityId = 0;
    const DataRow* m_characterRow = nullptr;
    StatusEffectBlock* m_statusEffects = nullptr;
};
