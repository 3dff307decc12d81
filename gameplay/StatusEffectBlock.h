#pragma once
// StatusEffectBlock: the status effects applied to one character, keyed by its entity id.
// Embedded in the character's combat component, which binds the entity at set-up and unbinds it
// at shutdown. It keeps the effects that are applied (one entry per status id, at most 16) with
// their value and remaining duration; how each effect acts belongs to the status effects'
// own rules. Main thread.
#include <cstdint>

class AttackVolume;
struct DataRow;

class StatusEffectBlock {
public:
    static constexpr uint32_t kMaxEffects = 16;

    struct Effect {
        uint32_t statusId = 0;
        float value = 0.0f;
        float duration = 0.0f;  // seconds left; 0 or less: until removed
        uint32_t flags = 0;
        uint32_t kind = 0;      // the effect's kind (its status row's class)
        uint32_t counter = 0;   // what the effect has counted so far (hits taken, for instance)
        uint8_t flagByte = 0;   // the effect's own per-entry flags
        const DataRow* row = nullptr;  // the status's row (its rules), null when none is known
    };

    void SetEntityId(uint32_t entityId) { m_entityId = entityId; }
    uint32_t GetEntityId() const { return m_entityId; }

    // Applies the status (an applied one takes the new value, duration, flags, kind and row, and
    // starts counting again). False without an entity or when 16 other statuses are applied.
    bool Apply(uint32_t statusId, float value, float duration, uint32_t flags, uint32_t kind = 0,
               const DataRow* row = nullptr);
    // False when the status is not applied.
    bool Remove(uint32_t statusId);
    // Counts the timed effects down; those that run out are removed.
    void Step(float seconds);
    // The character landed an attack. What an attack changes in the effects (a combo's next
    // step, a counted buff) belongs to the effects' own rules, which the block holds none of
    // yet; it keeps nothing of it.
    void NotifyAttack(const AttackVolume& attack) { (void)attack; }
    // Every effect ends (the entity stays bound).
    void Clear() { m_count = 0; }

    // Every effect of `kind` starts counting again: its counter and flag byte go to 0.
    void ResetCountersOfKind(uint32_t kind);
    // Ends every effect whose row has a non-zero byte at `byteOffset` (effects without a row
    // stay); answers how many ended.
    uint32_t EndWhereRowByteSet(uint32_t byteOffset);
    // Counter and flag byte of an applied status; false when it is not applied.
    bool SetCounter(uint32_t statusId, uint32_t counter, uint8_t flagByte);

    const Effect* Find(uint32_t statusId) const;
    uint32_t GetCount() const { return m_count; }
    // Applied effect i (i below GetCount).
    const Effect& GetEffect(uint32_t i) const { return m_effects[i]; }

private:
    uint32_t m_entityId = 0;
    Effect m_effects[kMaxEffects];
    uint32_t m_count = 0;
};
