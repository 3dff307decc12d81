#pragma once
// DamageReceiver: the side of a character that takes hits. Embedded in the character's combat
// component, which binds it to its entity and sibling components at initialisation and clears it
// at shutdown and when a stage is left. It holds the pending reaction object (the one a hit
// request goes to first) and the hits of the current frame. Main thread.
#include <cstdint>

class CharacterCombatComponent;
class CharacterComponent;
class CharacterStatusComponent;
class EffectComponent;
class Entity;

// A reaction a hit started and that still runs (owned by the receiver).
class PendingReaction {
public:
    virtual ~PendingReaction() = default;
    virtual bool IsBusy() const = 0;
};

class DamageReceiver {
public:
    DamageReceiver() = default;
    ~DamageReceiver() { Clear(); }
    DamageReceiver(const DamageReceiver&) = delete;
    DamageReceiver& operator=(const DamageReceiver&) = delete;

    void Bind(Entity* entity, CharacterCombatComponent* combat, CharacterComponent* character,
              CharacterStatusComponent* status, EffectComponent* effect);
    void SetRowId(uint32_t rowId) { m_rowId = rowId; }
    // Destroys the pending reaction and forgets the entity, its components, the row and the
    // frame's hits.
    void Clear();

    // Takes over the reaction (the previous one is destroyed).
    void SetPendingReaction(PendingReaction* reaction);
    PendingReaction* GetPendingReaction() const { return m_reaction; }
    // The pending reaction reports busy; false without one.
    bool IsReactionBusy() const { return m_reaction != nullptr && m_reaction->IsBusy(); }

    Entity* GetEntity() const { return m_entity; }
    CharacterCombatComponent* GetCombatComponent() const { return m_combat; }
    CharacterComponent* GetCharacterComponent() const { return m_character; }
    CharacterStatusComponent* GetStatusComponent() const { return m_status; }
    EffectComponent* GetEffectComponent() const { return m_effect; }
    uint32_t GetRowId() const { return m_rowId; }
    uint32_t GetFrameHitCount() const { return m_frameHits; }

private:
    Entity* m_entity = nullptr;
    CharacterCombatComponent* m_combat = nullptr;
    CharacterComponent* m_character = nullptr;
    CharacterStatusComponent* m_status = nullptr;
    EffectComponent* m_effect = nullptr;
    uint32_t m_rowId = 0;
    PendingReaction* m_reaction = nullptr;
    uint32_t m_frameHits = 0;
};
