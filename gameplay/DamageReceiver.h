#pragma once
// DamageReceiver: the side of a character that takes hits. Embedded in the character's combat
// component, which binds it to its entity and sibling components at initialisation and clears it
// at shutdown and when a stage is left. It holds the pending reaction object (the one a hit
// request goes to first) and the hits of the current frame. Main thread.
#include <cstdint>
#include <deque>

#include "gameplay/DamageRequest.h"
#include "gameplay/HitRecord.h"

class AttackVolume;
class CharacterCombatComponent;
class CharacterComponent;
class CharacterStatusComponent;
class EffectComponent;
class Entity;
struct DataRow;

// A reaction a hit started and that still runs (owned by the receiver).
class PendingReaction {
public:
    virtual ~PendingReaction() = default;
    virtual bool IsBusy() const = 0;
    // A request reaches the pending reaction before it is applied (the reaction then ends).
    virtual void OnRequest(const DamageRequest& request) { (void)request; }
};

// The damage rules of the combat code: what a hit that may land does to its victim (damage,
// reaction, gauge gains, flags). Installed by the combat code (SetHitRules); without rules no
// hit record is made.
class HitRules {
public:
    // Fills `out` for the attack under the governing row and the hit-result code; false when
    // the attack makes no hit.
    virtual bool MakeHit(const AttackVolume& attack, const DataRow* governingRow, uint32_t resultCode, HitRecord* out) = 0;

protected:
    ~HitRules() = default;
};
void SetHitRules(HitRules* rules);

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

    // The hit record of the attack for this character (kept for the frame), or null when the
    // rules make none.
    HitRecord* MakeHit(const AttackVolume& attack, const DataRow* governingRow, uint32_t resultCode);
    // Hands the request to the pending reaction first (which then ends), then keeps it for the
    // damage code.
    void ApplyRequest(const DamageRequest& request);
    uint32_t GetAppliedRequestCount() const { return m_requestCount; }
    const DamageRequest& GetLastRequest() const { return m_lastRequest; }
    // An attack that only the receiver handles (attack class 30).
    void HandleReceiverOnlyAttack(const AttackVolume& attack);
    uint32_t GetReceiverOnlyCount() const { return m_receiverOnly; }
    // A catch of this character with the catch record's two values.
    void RecordCatch(uint32_t a, uint32_t b)
    {
        m_catch[0] = a;
        m_catch[1] = b;
        ++m_catches;
    }
    uint32_t GetCatchCount() const { return m_catches; }
    // The frame's step: the frame's hits are let go.
    void Step() { m_hits.clear(); m_frameHits = 0; }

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
    std::deque<HitRecord> m_hits;
    DamageRequest m_lastRequest;
    uint32_t m_requestCount = 0;
    uint32_t m_receiverOnly = 0;
    uint32_t m_catch[2] = {};
    uint32_t m_catches = 0;
};
