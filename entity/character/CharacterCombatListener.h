#pragma once
// CharacterCombatListener: how scripts, the AI and the character component follow one
// character's combat events. Listeners register with the character's combat component (at most
// 64); an operation a listener does not use stays empty. The operations without names here are
// called by other parts of the combat code and are empty in the base. Main thread.
#include <cstdint>

class AttackVolume;
class Entity;
struct DataRow;
struct HitRecord;

class CharacterCombatListener {
public:
    virtual ~CharacterCombatListener() = default;
    virtual void Update(float seconds) { (void)seconds; }
    // This character's attack hit someone.
    virtual void OnAttackHit(AttackVolume* attack, const HitRecord* hit) { (void)attack, (void)hit; }
    virtual void OnHitApplied(AttackVolume* attack, const HitRecord* hit) { (void)attack, (void)hit; }
    // A hit-result code, or 0 to leave the choice to the combat rules.
    virtual uint32_t ResolveHitResult(AttackVolume* attack) { (void)attack; return 0; }
    virtual bool AcceptCatch(AttackVolume* attack) { (void)attack; return true; }
    virtual void OnHitReceived(AttackVolume* attack, const HitRecord* hit) { (void)attack, (void)hit; }
    virtual void OnHitReaction(AttackVolume* attack, const HitRecord* hit, uint32_t* reactionRow)
    {
        (void)attack, (void)hit, (void)reactionRow;
    }
    virtual void OnAttackEvaluated(AttackVolume* attack) { (void)attack; }
    virtual void OnDefeated() {}
    virtual void OnDefeatedQuietly() {}
    virtual void OnCombatEvent12() {}
    virtual void OnHitResolved(Entity* entity, const HitRecord* hit) { (void)entity, (void)hit; }
    // A battle action of `kind` (its row of data table 224) was notified to the character.
    virtual void OnActionNotified(uint32_t kind, const DataRow* actionRow) { (void)kind, (void)actionRow; }
    virtual void OnCombatEvent15() {}
    virtual void OnBattleActionEnded(uint32_t action, Entity* entity) { (void)action, (void)entity; }
    virtual void OnCombatEvent17() {}
    virtual bool OnStatusEffectApplied(uint32_t statusId, float value, float duration)
    {
        (void)statusId, (void)value, (void)duration;
        return false;
    }
    virtual void OnStatusEffectRemoved(uint32_t statusId) { (void)statusId; }
    virtual void OnBattleStarted() {}
    virtual void OnBattleEnded() {}
    virtual void OnCombatEvent22() {}
    virtual void OnCombatEvent23() {}
    virtual void OnCombatEvent24() {}
    virtual void OnCombatEvent25() {}
};
