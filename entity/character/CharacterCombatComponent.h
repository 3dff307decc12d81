#pragma once
// CharacterCombatComponent (component type 31): what a character needs to take part in combat
// and to present itself to others: its embedded battle parameters (the pointer is null before
// set-up and after shutdown; a null pointer counts as not defeated), its hit receiver and damage
// receiver, its attack list, the nine readiness bits that enable its access point, the target
// points others aim at, its target slot and up to 64 listeners. Every character built from a
// character row gets one; a dependent body (character kinds 7 and 8) gets a proxy that answers
// target questions from its owner's component. Made by its manager's pool; main thread.
#include <cstdint>

#include "entity/character/AttackList.h"
#include "entity/character/CollisionPartEntry.h"
#include "entity/core/Component.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/CombatLinkRecord.h"
#include "gameplay/DamageReceiver.h"
#include "gameplay/GaugeBlock.h"
#include "gameplay/HitReceiver.h"
#include "gameplay/StatusEffectBlock.h"
#include "gameplay/WeaponStats.h"

class AttachedCollisionObject;
class AttachedObjectComponent;
class AttackVolume;
class CollisionBody;
class CharacterCombatListener;
class CharacterStateComponent;
class Resource;
class TargetPoint;
struct DataRow;
struct EntityCreateInfo;
struct HitRecord;
struct MagicSpawnRequest;
struct WorldPosition;

// An entry action: the action row to run when the character enters battle.
struct EntryAction {
    uint32_t actionRow = 0;
    uint8_t empty = 0;
    uint8_t set = 0;
};

class CharacterCombatComponent final : public TypedComponent<CharacterCombatComponent> {
public:
    static constexpr uint32_t kMaxListeners = 64;
    static constexpr uint32_t kMaxTargetPoints = 16;
    static constexpr uint32_t kReadinessBitCount = 9;
    static constexpr uint32_t kAllReady = (1u << kReadinessBitCount) - 1;

    // Flag word bits.
    static constexpr uint32_t kFlagDefeatHandled = 0x1;
    static constexpr uint32_t kFlagHidden = 0x2;
    static constexpr uint32_t kFlagStateBit1Clear = 0x4;
    static constexpr uint32_t kFlagAllReady = 0x8;
    static constexpr uint32_t kFlagUseCachedWeaponStats = 0x10;
    static constexpr uint32_t kFlagRestriction23 = 0x40;
    static constexpr uint32_t kFlagRestriction22 = 0x80;
    static constexpr uint32_t kFlagNoAutoTarget = 0x100;
    static constexpr uint32_t kFlagHitPause = 0x200;
    static constexpr uint32_t kFlagSpawnedDefeated = 0x400;
    static constexpr uint32_t kFlagGuarding = 0x1000;
    static constexpr uint32_t kFlagNoBattle = 0x4000;
    static constexpr uint32_t kFlagEngagePending = 0x10000;
    static constexpr uint32_t kFlagEntryActionPending = 0x20000;
    static constexpr uint32_t kFlagProxy = 0x40000;
    // One-frame latches: at the end of each update 0x80000, 0x100000 and 0x200000 take the
    // values of 0x400000 (set by callers during a frame), 0x800000 (a hit with hit flag
    // 0x2000000 was applied) and 0x1000000 (a battle action of variant 288 ended), which clear.
    static constexpr uint32_t kFlagLatchedMark = 0x80000;
    static constexpr uint32_t kFlagLatchedFlaggedHit = 0x100000;
    static constexpr uint32_t kFlagLatchedActionEnd = 0x200000;
    static constexpr uint32_t kFlagMark = 0x400000;
    static constexpr uint32_t kFlagFlaggedHit = 0x800000;
    static constexpr uint32_t kFlagActionEnd = 0x1000000;

    // Creation flag of a character spawned defeated, and the creation-record bit that asks to
    // engage at once.
    static constexpr uint32_t kCreateSpawnedDefeated = 0x2000;
    static constexpr uint32_t kCreateEngageImmediately = 1u << 21;

    CharacterCombatComponent() = default;
    ~CharacterCombatComponent() override;
    CharacterCombatComponent(const CharacterCombatComponent&) = delete;
    CharacterCombatComponent& operator=(const CharacterCombatComponent&) = delete;

    // Binds the damage receiver; for a character-row entity also sets every readiness bit, shows
    // the component, sets flags 0x4, 0x40 and 0x80 (0x400 as the creation flags say) and caches
    // its state and attached-object components. False for any other entity.
    bool Initialize(const ComponentBuildContext& context) override;
    // Lets the battle parameters, the damage receiver, the attacks and the target points go.
    void Shutdown(Entity* entity) override;
    // State bits 0 and 9 show or hide the component; bit 1 goes to SetStateBit1.
    void OnEntityStateBit(const EntityStateChange& change) override;

    // Takes the row's values, the proxy flag and the entry actions, rebuilds the battle
    // parameters and the own fixed target point (the manager calls it right after creation).
    void Setup(const DataRow* characterRow, bool isProxy, const EntityCreateInfo& request);
    // The manager's before-activation step: a character spawned defeated is defeated quietly;
    // otherwise the battle-pose wish follows the character's current action.
    void OnBeforeActivation();

    // Sets or clears readiness bit n (0 to 8; a larger n ends the program); when "all nine set"
    // changes, flag 0x8 and the access point's enabled byte follow. True while all nine are set.
    bool SetReadinessBit(uint32_t n, bool on);
    uint32_t GetReadinessBits() const { return m_readiness; }
    void SetShown(bool shown);
    void SetStateBit1(const EntityStateChange& change);

    // The frame's update (the manager runs the player's character first; `unscaledSeconds` is
    // the frame's global time): nothing while the entity's state bit 0 is set or it is not
    // active; otherwise the receivers, gauge and status effects step, a deferred entry action
    // is issued, the target is presented, an undetected defeat is handled, the hit pause ends
    // once nothing holds it, engagement and the group's battle move the battle mode, threat
    // decays, the timers run, the listeners update and the one-frame latches move on.
    void Update(float seconds, float unscaledSeconds);
    void Update(float seconds) { Update(seconds, seconds); }

    // Battle mode: 0 stowed, 1 alerted (entry refused; retried while in an AI group), 2 drawing
    // (a random delay below a second, then 3), 3 drawn. Entering battle (0 or 1 to 2 or 3) needs
    // CanEnterBattle, chooses the entry action, fires event 2006 and OnBattleStarted; leaving
    // from 2 or 3 to 0 fires event 2007 and OnBattleEnded. `defer` issues the entry action at
    // the next update.
    void SetBattleMode(uint8_t mode, bool defer = false);
    bool CanEnterBattle() const;
    // The hostile proximity test: the player close, in view, in sight and reachable.
    bool ShouldEngage() const;
    // Asks the character's action requests for the entry action, aimed at the active target.
    void IssueEntryAction();

    // Applies the status change to the component's own status effects, then passes it to every
    // listener; the last answer (the block's when there is no listener).
    bool ApplyToAll(uint32_t statusId, float value, float duration, uint32_t flags);
    // The same for removing a status.
    bool RemoveFromAll(uint32_t statusId);
    StatusEffectBlock& GetStatusEffects() { return m_statusEffects; }

    bool IsDefeated() const;
    // The character is defeated: out of battle, its points unusable; the loud path pays the
    // rewards, tells the character and the listeners (OnDefeated) and fires event 2004, the
    // quiet one (spawned defeated) pays nothing and fires 2005.
    void Defeat(bool quiet);
    // The money a defeated hostile pays (before the game data's clamp): 0 for other sides and
    // kinds, and when the table values give nothing.
    uint32_t ComputeMoneyAward() const;
    // Back on its feet: state slot 1, the character's presentation reset, full HP.
    void Revive();
    bool IsStateControllerBusy() const { return m_damageReceiver.IsReactionBusy(); }
    float GetHitPauseValue() const;
    bool IsBattleStateFlagSet(bool ignoreWhenDefeated) const;
    void SetBattleStateFlag(bool on);

    // The target this character aims at (null when `requireReady` and it is not usable); a
    // proxy answers its owner's while the owner lives.
    TargetPoint* GetTarget(bool requireReady = false) const;
    // The current battle action's own target when it has one, else GetTarget.
    TargetPoint* GetActiveTarget(bool requireReady = true) const;
    // Takes a reference to the point (null empties the slot). Aiming at an ally that aims at
    // someone else makes the ally let go of that someone.
    void SetTarget(TargetPoint* point);
    // The first set, usable point of the entity becomes the target.
    void TakeTargetFrom(uint32_t entityId);
    // The entity's first point becomes the target, usable or not; false when it has none.
    bool AimAtFirstPoint(uint32_t entityId);
    // A fixed copy of the usable target (place, radius, direction) replaces the snapshot.
    void MakeTargetSnapshot();
    TargetPoint* GetTargetSnapshot() const { return m_targetSnapshot; }
    // The owner's set, usable point nearest to `from` horizontally (radii subtracted; the first
    // wins ties); null when none.
    static TargetPoint* FindNearestTargetPoint(const CharacterCombatComponent& owner, const TargetPoint& from);
    bool HasUsableTargetPoint() const;
    // The entity id of the nearest hostile in battle that aims at the player's character (0
    // when none); `excluded`'s component is skipped.
    static uint32_t FindNearestPlayerAttacker(uint32_t excludedEntityId, bool requireRowFlag);

    // Threat: up to 64 attackers with a value and a decay timer. Adding caps a known attacker
    // at 100 (120 for the player's character) and restarts its five quiet seconds; a new leader
    // in threat takes the target slot unless a switch happened in the last five seconds.
    struct ThreatEntry {
        uint32_t entityId = 0;
        uint32_t value = 0;
        float timer = 0.0f;
    };
    static constexpr uint32_t kMaxThreat = 64;
    void AddThreat(uint32_t entityId, uint32_t amount);
    void RemoveThreat(uint32_t entityId);
    void ClearThreat() { m_threatCount = 0; }
    uint32_t GetThreatCount() const { return static_cast<uint32_t>(m_threatCount); }
    const ThreatEntry& GetThreat(uint32_t i) const { return m_threat[i]; }
    // One frame of decay: the switch cooldown runs down; an entry quiet for five seconds loses 5
    // each further second, and goes when its attacker is gone, defeated or (for the player's
    // side) dropped by its AI.
    void UpdateThreat(float seconds);
    // Points the character's look slot (slot 10) at its target while it is drawn.
    void UpdateTargetPresentation();

    // Hit reception. A hit the hit detection hands over: false when the character takes none
    // (defeated, refused by its catch stance or its hit receiver); otherwise the hit result is
    // resolved, the hit record made, the listeners and the attacker told, and the hit's
    // effects and sounds shown.
    bool OnHit(AttackVolume& attack);
    // The attacker's side of a hit it landed: the special gauge and its listeners.
    bool OnAttackHit(const AttackVolume& attack, const HitRecord& hit);
    // The attacker (party side) reacts to a hit that was guarded, parried or caught; true when
    // it asked for a reaction.
    bool SelectAttackerReaction(const AttackVolume& attack, const HitRecord& hit);
    // A reaction request of the row (with the character falling or not) pushed away from the
    // attacking object or along the hit.
    void MakeReactionRequest(const AttackVolume& attack, const HitRecord& hit, uint32_t reactionId);
    // The victim's side while its hit is applied: effects, threat, the hit streak, listeners.
    // Answers the hit's flags shifted right by 25.
    uint32_t OnHitResolved(Entity* entity, const HitRecord& hit);

    // A probe or receiver-only attack is evaluated (nothing is applied): the hit receiver's
    // test; for the party leader's accepted probes the listeners hear it.
    bool OnAttackEvaluated(AttackVolume& attack);
    // A catch attack (kind 8): accepted when its attacker aims at this character from within
    // the catch angle of its forward direction, the hit receiver takes it and no listener
    // refuses; the damage receiver then records the catch.
    bool AcceptCatch(AttackVolume& attack);
    // The character's battle action of that variant ended: listeners, status effect 3 of the
    // player's character, the latch of variant 288. Answers the variant.
    uint32_t OnBattleActionEnded(uint32_t variant, Entity* entity);

    // Hit results: 1 normal, 2 blocked, 3 evaded, 4 parried, 5 broken through or from outside
    // the guard, 6 unblockable, 7 pierced, 8 countered.
    uint32_t ResolveHitResult(AttackVolume& attack);
    // With a guard profile, flag 0x1000; without one, battle condition 5.
    bool IsGuarding() const;
    // Ending the guard clears the guard-break counter and starts the recovery time.
    void SetGuard(bool on);
    // Stance parts of that name take the stance's reaction row and show.
    void SetReactionStance(uint32_t stance, const char* partName);
    void ClearReactionStance(const char* partName);
    // The horizontal angle (radians) between the character's forward direction and the
    // attack's source; 1.0 when the source has no sector.
    float AngleToAttacker(const AttackVolume& attack) const;
    // The character's guard profile (data table 899), or null.
    const DataRow* GetGuardProfile() const;

    // Collision part switches (each through its hide reason; see CollisionPartEntry).
    // The first aim part of the name: its half-angle (half the degrees, in radians), its two
    // aim values and its layer.
    void SetAimPart(const char* name, float halfAngleDegrees, uint32_t a, uint32_t b, bool enabled);
    // An aim part whose body is in the world touches something (its shape's overlap query in
    // the layers its filter collides with).
    bool IsAnyAimPartActive() const;
    // The object of the first named alternative part whose body is in the world and touches
    // something; null when none does.
    AttachedCollisionObject* FindActiveAlternativePart() const;
    // For the party's leader more than 0.2 above the ground its probe found: the first body
    // that its first stomp part in the world overlaps on layers 19 and 28 and that belongs to
    // another character of another side which the player's targeting does not leave out; null
    // otherwise.
    CollisionBody* FindOverlappedHostile() const;
    // The first toggle part of the special list is enabled (false without one).
    bool IsTogglePartOn();
    // Named alternative parts: only those of the name (without a name: the unnamed ones).
    void SelectAlternativePart(const char* name);
    // The first stomp part's layer and its scale (1.2 for the player's character with the stage
    // bonus or item 100614, unless the item's rule keeps this character at 1.0).
    void SetStompPart(bool enabled);
    float GetStompScale() const;
    // Primary and secondary parts of the attached objects by name (and variant when not 0):
    // reason 1, and the forced byte when `setForced`.
    void SetNamedParts(const char* name, uint32_t variant, bool enabled, bool setForced);
    void SetAttachedParts(bool enabled);
    void SetBodyParts(bool enabled);
    // The battle presentation: polarity-1 parts hide in it, polarity-2 parts outside it.
    void SetPresentation(bool battle);
    // Target-point switches (a flag is set while its switch is off).
    void SetPointsByName(const char* name, bool enabled);
    void SetPointsEnabled(const char* name, bool all, bool enabled);
    void SetPointOption(const char* name, bool all, bool on);
    void SetPointsBit7(bool enabled);
    void SetPointsBit8(bool enabled);
    // The manager's second frame pass: the restriction kinds 23 and 22 and the presentation.
    void RefreshRestrictions();
    void RefreshPresentation();

    // Attacks. The snapshot the character's attacks are made with: the cached copy while flag
    // 0x10 is set, else a new one with the current battle action's context value.
    void GetWeaponStats(WeaponStats* out) const;
    void SetCachedWeaponStats(const WeaponStats& stats) { m_cachedWeaponStats = stats; }
    // A new attack of the hit detection (null without one, or when none can be made) with the
    // character's snapshot; the controlled character's attacks carry data flag 0x8 while the
    // player controller allows it; with a name, the bodies of that name are bound to it
    // (BindAttack with tag and bind id 0). The caller holds the creation reference, the attack list
    // another.
    AttackVolume* CreateAttack(uint32_t attackRowId, uint32_t actionId, const char* locatorName = nullptr,
                               uint32_t bindKind = 0);
    // A listed attack lets its bodies go and leaves the list (its reference released); others
    // are ignored.
    void RemoveAttack(AttackVolume* attack);
    // Where BindAttack looks for bodies of the name: the character's own attached objects, or
    // those of the first or second model variant (the character model's linked model entities).
    static constexpr uint32_t kBindOwnBodies = 0;
    static constexpr uint32_t kBindFirstModelVariant = 1;
    static constexpr uint32_t kBindSecondModelVariant = 2;
    // Every attached body of that name (bind kind 0, 1 or 2) joins the attack with the tag and
    // bind id; answers how many joined (bodies of another attack stay there).
    uint32_t BindAttack(AttackVolume& attack, const char* name, uint32_t bindKind, uint32_t tag, uint32_t bindId);
    // The attack's shapes bound with that bind id go back (layer 0 off); answers how many.
    static uint32_t UnbindAttack(AttackVolume& attack, uint32_t bindId);
    // Hands a request of a magic (id not 0) to the magic manager while the character holds its
    // attached magic dependency; false otherwise.
    bool SpawnAttachedMagic(const MagicSpawnRequest& request);
    // The entity side of WeaponStats::Init (installed with the component classes): the
    // attacker's side as its group, its battle level, the player flag. False when it is gone.
    static bool FillWeaponStats(uint32_t attackerId, WeaponStats& stats);
    // The entity side of an attack's exclusive target: the entity of the attacker's usable
    // active target (0 when it has none or the point is bound to no entity).
    static uint32_t CurrentTargetEntityOf(uint32_t attackerId);

    // Registers a listener while fewer than 64 are; false when the list is full.
    bool AddListener(CharacterCombatListener* listener);
    // Removes every entry of the listener; later entries move up.
    void RemoveListener(CharacterCombatListener* listener);
    uint32_t GetListenerCount() const { return m_listenerCount; }
    // Contact notification: the character touched another character (by entity id) this frame.
    // Each side of a contact is told of the other.
    void NotifyContact(uint32_t otherEntityId);
    uint32_t GetContactCount() const { return m_contactCount; }
    uint32_t GetLastContactId() const { return m_lastContactId; }
    CharacterCombatListener* GetListener(uint32_t i) const { return i < m_listenerCount ? m_listeners[i] : nullptr; }
    // Lists a point offered to attackers (a reference is taken) while fewer than 16 are.
    bool AddTargetPoint(TargetPoint* point);
    uint32_t GetTargetPointCount() const { return m_targetPointCount; }
    TargetPoint* GetTargetPoint(uint32_t i) const { return i < m_targetPointCount ? m_targetPoints[i] : nullptr; }
    TargetPoint* GetOwnFixedPoint() const { return m_ownFixedPoint; }
    // The per-kind combat links (a control mode cancels them all).
    CombatLinkRecord combatLinks;
    // The kind of the weapon the character holds drawn (0: none; kind 20 counts as none).
    uint32_t drawnWeaponKind = 0;
    TargetPoint* GetOwnBodyPoint() const { return m_ownBodyPoint; }
    // Takes a reference to the point where this character is.
    void SetOwnBodyPoint(TargetPoint* point);

    // Takes over the reference of the magic dependency resource found at creation.
    void SetMagicDependency(Resource* resource);
    Resource* GetMagicDependency() const { return m_magicDependency; }

    AttackList& GetAttackList() { return m_attacks; }
    DamageReceiver& GetDamageReceiver() { return m_damageReceiver; }
    const HitReceiver& GetHitReceiver() const { return m_hitReceiver; }
    BattleParameters* GetBattleParameters() const { return battleParameters; }
    const EntryAction& GetEntryAction(uint32_t which) const { return m_entryActions[which < 3 ? which : 0]; }
    bool IsArmed() const { return battleMode == 2 || battleMode == 3; }
    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }

    // The component of the entity, through its manager.
    static CharacterCombatComponent* FindCharacterCombatComponent(uint32_t entityId);

    BattleParameters* battleParameters = nullptr;
    uint32_t flags = 0;
    // Values of the character row.
    uint32_t team = 0;  // the side: 1 the player's, 2 hostile
    uint32_t rewardA = 0;
    uint32_t rewardB = 0;
    uint32_t definitionId = 0;
    uint32_t engagementExemption = 0;
    uint32_t reactionStance = 0;
    uint8_t rowByte194 = 0;
    uint8_t engagementKind = 0;
    uint8_t battleMode = 0;  // 0 to 3; 2 and 3 in battle
    uint8_t sizeByte = 0;    // how big the character counts (a hovering character keeps half of it lower)
    float engageRadius = 0.0f;
    float engageViewAngle = 0.0f;
    float secondEngageRadius = 0.0f;
    float rowValue168 = 0.0f;
    float rowValue172 = 0.0f;
    uint8_t engageImmediately = 0;
    uint8_t battlePoseWanted = 0;
    uint8_t holdingBattlePose = 0;
    uint8_t entryActionInProgress = 0;
    uint8_t battleActionIssued = 0;
    uint8_t consecutiveHits = 0;    // saturates at 255
    uint8_t guardBreakCounter = 0;  // 0 to 10
    uint32_t entryActionId = 0;
    float engageDelay = 0.0f;
    float hitStreakTimer = 0.0f;
    float hitByPlayerTimer = 0.0f;
    float guardBreakRecoveryTimer = 0.0f;
    float targetSwitchCooldown = 0.0f;
    // The presentation state (1 or 2; 0 before the first refresh) and the value that forces it.
    uint32_t presentationState = 0;
    uint32_t presentationForced = 0;
    GaugeBlock gauge;

    // The collision part lists (filled by the attached-object builder; never by this component).
    CollisionPartList<64> primaryParts;
    CollisionPartList<32> aimParts;
    CollisionPartList<32> secondaryParts;
    CollisionPartList<32> specialParts;

    // Index of the entry actions: the override, the normal and the alternate one.
    static constexpr uint32_t kEntryOverride = 0;
    static constexpr uint32_t kEntryNormal = 1;
    static constexpr uint32_t kEntryAlternate = 2;

private:
    uint32_t GuardDecision(AttackVolume& attack);
    uint32_t CounterDecision(AttackVolume& attack);
    bool PassesCatchTest(const AttackVolume& attack) const;
    WorldPosition HitPlace(const AttackVolume& attack) const;
    static const DataRow* HeldWeaponRowOf(uint32_t entityId);
    void PlayHitEffects(const AttackVolume& attack, const HitRecord& hit, uint32_t result,
                        const CharacterCombatComponent* attacker);
    void PlayHitSounds(const AttackVolume& attack, const HitRecord& hit, uint32_t result);
    void SetAttachedPartsReason(uint32_t reason, bool on);
    // Whether the entry's body is one of the entity's attached objects.
    bool BelongsToAttachedObjects(const CollisionPartEntry& entry) const;
    void ChooseEntryActionOnEntry();
    void PlayBattleEndVoice();
    void ScheduleAiFarewell();
    void BroadcastBattleEvent(uint32_t eventId);
    void PayDefeatRewards();
    void ReleaseTargetPoints();
    void ClearBattleParameters();
    void SetTargetPointFlags(uint32_t bit, bool clear);
    // The hide reason on every primary and secondary part and on the stance parts of the
    // special list.
    void SetPartsHideReason(uint32_t reason, bool on);

    HitReceiver m_hitReceiver;
    BattleParameters m_battle;
    uint32_t m_readiness = 0;
    CharacterStateComponent* m_state = nullptr;
    AttachedObjectComponent* m_attached = nullptr;
    AttackList m_attacks;
    DamageReceiver m_damageReceiver;
    StatusEffectBlock m_statusEffects;
    TargetPoint* m_ownBodyPoint = nullptr;
    TargetPoint* m_ownFixedPoint = nullptr;
    TargetPoint* m_targetPoints[kMaxTargetPoints] = {};
    uint32_t m_targetPointCount = 0;
    CharacterCombatListener* m_listeners[kMaxListeners] = {};
    uint32_t m_listenerCount = 0;
    Resource* m_magicDependency = nullptr;
    WeaponStats m_cachedWeaponStats;
    TargetPoint* m_targetSlot = nullptr;
    TargetPoint* m_targetSnapshot = nullptr;
    ThreatEntry m_threat[kMaxThreat];
    uint64_t m_threatCount = 0;
    EntryAction m_entryActions[3];
    uint32_t m_contactCount = 0;
    uint32_t m_lastContactId = 0;
};

// The row of data table 133 that shows a hit: the attack row's selector (byte 32; none below 2
// and for silent or notifying hits), selectors 2 and 3 replaced by the held weapon's (bytes 36
// and 40), and 111 shown as 112 while the victim has exactly 1 HP. 0: no effect.
uint32_t SelectHitEffectRow(const DataRow* attackRow, const DataRow* weaponRow, uint32_t hitFlags, int32_t victimHp);
// The name of a hit's sound for the attack row's key: none for "none" or an empty key, the key
// itself unless it starts with "weapon_", else the held weapon's name for "weapon_s",
// "weapon_m" or "weapon_l" (null without a weapon or for any other "weapon_" key).
const char* SelectHitSoundName(const char* key, const char* const weaponNames[3]);
// The surface sound of a hit: the string of data table 536's row for the victim model row's
// surface id (byte 92); none for surface 0, an empty name, or a governing row whose surface
// switch (byte 16) is 2.
const char* SelectSurfaceSoundName(const DataRow* victimModelRow, const DataRow* governingRow);
