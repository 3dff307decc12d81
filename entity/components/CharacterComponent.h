#pragma once
// CharacterComponent (component type 14): the central record of a character entity (built from a
// character row of data table 26 or an object row of data table 37). It owns nothing that moves
// by itself; it is where a character's movement target and parameters, facing, ground contact
// and air time, action permissions, hit-volume lists, per-frame contact and push-out buffers, its
// battle-parameter companions (weapon stance, slot block, stuck and ledge detectors, pair links)
// and the sibling components it drives meet. The topic operations (ground probe, contacts, gait,
// facing, permissions, effects, actions, control modes, poses) fill it in around this record.
//
// Made by the character component manager's pool (160, growing by 16) with the entity; the
// entity core calls Prepare, Initialize, OnEntityStateBit and Shutdown on the main thread; the
// per-frame passes run on job workers, each touching only its own character.
#include <cstdint>

#include "entity/actor/FacingController.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/actor/MovementLock.h"
#include "entity/actor/MovementLockOwner.h"
#include "entity/actor/MovementParameters.h"
#include "entity/actor/SpeedTerms.h"
#include "entity/components/CharacterSlotValueListener.h"
#include "entity/components/HitVolumes.h"
#include "entity/components/InteractionCandidate.h"
#include "entity/components/TimelineSlotRequest.h"
#include "entity/core/Component.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/EntityId.h"
#include "entity/core/EntityLinkListener.h"
#include "gameplay/ActionRestrictions.h"
#include "gameplay/CharacterSlotBlock.h"
#include "gameplay/FallTracker.h"
#include "gameplay/LedgeDetector.h"
#include "gameplay/ModelParameterFadePool.h"
#include "gameplay/NodeReactionSet.h"
#include "gameplay/NodeValueFade.h"
#include "gameplay/PairLink.h"
#include "gameplay/StuckDetector.h"
#include "gameplay/WeaponStance.h"
#include "physics/CollisionQueryManager.h"
#include "physics/ShapeDesc.h"
#include "platform/core/EasedValue.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"
#include "sound/SoundLoopSet.h"

class AnimationComponent;
class AttachedCollisionObject;
class LocatorComponent;
class RigidBodyComponent;
struct CollisionDetailedHit;
class AttachedObjectComponent;
class CharacterCombatComponent;
class BattleParameters;
class CharacterTimelinePlayer;
class CharacterBodyComponent;
class CharacterStateComponent;
class EffectComponent;
class EffectInstance;
class EntityLinkComponent;
class ModelComponent;
class ControlModeRequester;
class Resource;
class NavigationAgentComponent;
struct DataRow;
struct TimelineRowRequest;
struct WeaponStats;
struct EntityCreateInfo;
struct OriginRows;

// The vertical part of a character's movement: the row, the speed terms and the lock bits that
// decide whether gravity applies.
struct VerticalMotion {
    const DataRow* row = nullptr;
    SpeedTerms speed;
    MovementLock gravity;
    float gravityValue = 0.0f;  // current gravity (per second, signed: negative pulls down)
    float baseGravity = 0.0f;   // the gravity the row gives; the current one returns to it on landing
    uint32_t gravityOverride = 0;  // non-zero while a caller holds its own gravity

    bool IsGravityEnabled() const { return gravity.IsAllowed(); }
    float GetEffectiveVerticalSpeed() const { return speed.Evaluate(); }
};

// Where a character is asked to go: the position (the body snaps there at its next movement),
// a second position the way is swept from (when it has a sector node), the yaw to face, and how
// to get there: `mode` non-zero skips the sweep on the way (a teleport), `drop` puts it down on the
// ground under the target, the low byte of `value` tells the animation component it arrived.
struct MoveTarget {
    WorldPosition position;
    WorldPosition secondPosition;
    float yaw = 0.0f;
    uint8_t mode = 0;
    uint8_t drop = 0;
    int16_t value = 0;
};

// One hit of a collision query as the character keeps it (no body: nothing known).
struct CharacterProbeHit {
    SceneNode* sector = nullptr;  // sector of the hit point (null: no hit); points are relative to it
    void* body = nullptr;
    void* shapeKey = nullptr;
    int32_t hitId = -1;
    Vector3 points[4];
    uint32_t surfaceAttribute = 0;
    uint32_t flags = 0;

    // World height of the hit point (meaningful only with a sector).
    float GetWorldHeight() const { return WorldPosition{sector, points[0]}.GetAbsolutePosition().y; }
};

// The argument record of every action request. Defaults as a request without options asks.
struct ActionPlayParams {
    uint64_t head[6] = {};
    uint64_t target = 0;
    uint64_t word0 = 0;
    uint32_t word1 = 0;
    float blendOverride = 0.0f;
    float phase = 0.0f;
    float blend = -1.0f;  // -1: none
    float secondBlend = -1.0f;
    int32_t kind = 4;
    uint32_t word2 = 0;
    uint8_t force = 0;
    uint8_t byte0 = 0;
    uint8_t noMirror = 0;
    uint8_t byte1 = 1;
    uint8_t bytes[4] = {};
    WorldPosition position;
    uint64_t word3 = 0;
    float speed = 1.0f;
    float secondSpeed = 1.0f;
    uint32_t word4 = 0;
    uint64_t word5 = 0;
    uint32_t word6 = 0;
    uint64_t word7 = 0;
    uint64_t block[2] = {};
    uint32_t word8 = 0;
    uint16_t word9 = 0;
    uint64_t words[2] = {};
    uint32_t word10 = 0;
    uint32_t word11 = 0;
    uint64_t word12 = 0;
};

// What a play request started: the first timeline (null: nothing), how many timelines started it
// and up to 13 of them.
struct ActionPlayResult {
    void* firstTimeline = nullptr;
    uint32_t startedCount = 0;
    void* timelines[13] = {};
    void* extra = nullptr;
    uint8_t flag = 0;
};

// How a character goes back to idle.
struct ReturnToIdleRequest {
    float interruptBlend = 0.0f;  // above the float epsilon: a blended interrupt
    uint8_t instantSheathe = 0;
    uint8_t skipReset = 0;  // only notify
    uint8_t keepState = 0;
    uint8_t keepWeapon = 0;
};

class CharacterComponent;

// What the character hears of its entity's links: the two notifications reach its linked model
// entities.
class CharacterLinkListener final : public EntityLinkListener {
public:
    explicit CharacterLinkListener(CharacterComponent* owner) : m_owner(owner) {}
    CharacterComponent* GetOwner() const { return m_owner; }
    void OnLinkNotified(EntityId entity) override;
    void OnLinkNotifiedAgain(EntityId entity) override;

private:
    CharacterComponent* m_owner;
};

// What the character hears of its combat component: battles starting and ending.
class CharacterBattleListener final : public CharacterCombatListener {
public:
    explicit CharacterBattleListener(CharacterComponent* owner) : m_owner(owner) {}
    void OnBattleStarted() override;
    void OnBattleEnded() override;
    void OnAttackHit(AttackVolume* attack, const HitRecord* hit) override;
    void OnHitResolved(Entity* entity, const HitRecord* hit) override;
    void OnActionNotified(uint32_t kind, const DataRow* actionRow) override;

private:
    CharacterComponent* m_owner;
};

class CharacterComponent final : public TypedComponent<CharacterComponent>, public MovementLockOwner {
public:
    // Bits of `flags` named by the record (other topics add theirs).
    static constexpr uint64_t kAirborne = uint64_t(1) << 0;
    static constexpr uint64_t kTurnToleranceActive = uint64_t(1) << 3;
    static constexpr uint64_t kActionKind24Allowed = uint64_t(1) << 14;
    static constexpr uint64_t kCreationFlag = uint64_t(1) << 18;
    static constexpr uint64_t kNoSpawnHeightAdjust = uint64_t(1) << 22;
    static constexpr uint64_t kEnvironmentQueryPending = uint64_t(1) << 25;
    static constexpr uint64_t kNoFootContactUpdate = uint64_t(1) << 40;
    static constexpr uint64_t kObjectRowValid = uint64_t(1) << 43;
    static constexpr uint64_t kCharacterRowValid = uint64_t(1) << 44;
    // Hit-volume switch reason of the body's hit-volume disable counter.
    static constexpr uint32_t kHitVolumeReasonBody = 4;

    static constexpr uint32_t kMaxVolumeContacts = 96;
    static constexpr uint32_t kMaxFootContacts = 6;
    static constexpr uint32_t kMaxHitVolumeLinks = 96;
    static constexpr uint32_t kMaxHitVolumeGroups = 48;
    static constexpr uint32_t kMaxPushAccumulators = 8;
    static constexpr uint32_t kMaxPushPartners = 8;

    CharacterComponent();
    ~CharacterComponent() override;

    // With an AnimationComponent, fills `progressKey` from the entity's variant row (left as it
    // is when the row gives no key). Always true.
    bool Prepare(const ComponentBuildContext& context) override;
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    // State bits 1, 2 and 9 are not the character's; a bit of 12 or more is refused unchanged.
    // Any bit switched off stops the sound loops.
    void OnEntityStateBit(const EntityStateChange& change) override;

    // Entity construction and activation, in this order: Prepare, Initialize, OnEntityCreated,
    // then at activation OnBeforeActivation (the definition row applied) and OnAfterActivation.
    void OnEntityCreated(Entity& entity, const EntityCreateInfo& request, const OriginRows& rows);
    void OnBeforeActivation(uint32_t argument);
    // Whether the script flow holds the creation's state set: under the state key, else under
    // the placed object the character comes from.
    static bool IsCreationStateSet(const EntityCreateInfo& request);
    // Sets the character up from its character row (data table 26) or object row (table 37) and
    // the variant row both name; a missing row reads as zeros.
    void ApplyCharacterRow();
    void ApplyObjectRow();
    // The variant row's part of both: the initial movement row (column 7), the footstep row
    // (column 12), the foot contacts (foot set column 13, profile column 12, effect scale float
    // column 21), the model-node value targets (byte 180) and the voice bank of its name list.
    void ApplyVariantRow(const DataRow* variant);
    // Row setters the set-up uses. Movement rows stack in three levels (the highest non-zero
    // wins); 0 asks for no footstep row change.
    void SetMovementRowOverride(uint32_t rowId, uint32_t level);
    // At creation: a movement row named by the animation's timeline set (data table 483, column
    // 4) becomes the level-0 override and flag bit 30 keeps the variant's row from replacing it.
    void ApplyTimelineSetMovementRow();
    void ApplyInitialMovementRow(uint32_t rowId);
    void SetFootstepEffectRow(uint32_t rowId);
    void SetStateSetRow(uint32_t rowId);
    // Control modes: a row of data table 458 takes the character over (an event, a talk, a
    // scripted sequence); the requester holds the character's action-request lock while the mode
    // is in force and only it may switch the mode again. Leaving undoes the old row's side
    // effects and entering applies the new row's, each by the row's flag bytes. False when the
    // requester does not hold the lock (nothing changes) or the new mode's lock is refused (the
    // mode in force before the call stays, or no mode when it was already left). Setting the mode
    // in force again repeats nothing.
    bool SetControlMode(uint32_t mode, ControlModeRequester* requester);
    // The mode id in force (0: none).
    uint32_t GetControlMode() const;
    // Cancels what runs on behalf of the mode in force: the battle action, the AI decision and
    // the slot-35 motions.
    void ResetControlModeActivity();
    // Sees each flag-byte step of a mode switch (byte, entering) in the order it runs; null: none.
    using ControlModeStepObserver = void (*)(uint32_t byte, bool enter);
    static void SetControlModeStepObserver(ControlModeStepObserver observer);
    // Held by another character (flag bit 1): no gravity, no actions, and for the player's
    // character the held restriction.
    static constexpr uint64_t kHeld = uint64_t(1) << 1;
    void SetHeld(bool on);
    // The state-set row (data table 224) at once, or at the next frame start.
    void RequestStateSetRow(uint32_t rowId, bool now);
    // Pose requests, pose profiles and reason masks: many systems ask for the same few things
    // (a pose, collision, hit volumes, AI attention); each keeps its own reason bit or count and
    // the combination switches the thing. Pose-request rows 0 to 5 of data table 819 (column 1:
    // the pose bit; rows may share one); a row above 5 or a reason above 3 is refused (false).
    static constexpr uint32_t kPoseRequestRows = 6;
    bool SetPoseRequest(uint32_t row, bool on, uint32_t reason, bool immediate);
    // Pose profiles (data table 497): a list of at most 8 by order value; the last is active. A
    // negative order takes the row's column 9; a known key, a missing row or a full list is
    // refused (false).
    static constexpr uint32_t kMaxPoseProfiles = 8;
    struct PoseProfileEntry {
        uint32_t rowId = 0;
        uint32_t key = 0;
        int32_t order = 0;
    };
    uint32_t poseProfileCount = 0;
    PoseProfileEntry poseProfiles[kMaxPoseProfiles];
    bool PushPoseProfile(uint32_t rowId, uint32_t key, int32_t order);
    // Removes the entry of the key; the last one switches the active profile back to the new last.
    void RemovePoseProfile(uint32_t key);
    void SwitchPoseProfile(uint32_t fromRowId, uint32_t toRowId);
    // The player's character: speed-limit slot 1 from a row of data table 826.
    void SetPlayerSpeedLimitProfile(uint32_t rowId);
    // Collision-disable reasons 0 to 5: the mask holds one count of the body's collision disable
    // while non-zero. Exclusion reasons 0 to 4 keep the AI and the battle parameters off the
    // character (allow clears the reason).
    void SetCollisionDisableReason(bool on, uint32_t reason);
    void SetExclusionReason(bool allow, uint32_t reason);
    bool IsExcluded() const { return exclusionReasons != 0; }
    // The body's full-disable count (and one hit-volume and collision count with it), its
    // attached-object count (layer 0 of kinds 43 and 44 while below 1) and its kind-11 count.
    void AdjustFullCollisionDisable(bool on);
    void AdjustAttachmentCollisionDisable(bool on);
    void DisableAttachedKind11Collision();
    // Hit-volume groups: inactive (layer 3 of their kind-19 shapes off, trigger shapes disarmed)
    // or active again; the linked volumes' mode (layer 4 of kind-1 shapes off, kind-2 shapes on).
    void SetHitVolumesActive(bool active);
    void SetLinkedVolumeMode(bool on);
    // Collision layer 0 on for the attached objects of kind 43; layer `layer` of kind 25.
    void EnableAttachedKind43Collision();
    void SetAttachedShapeFlag(uint32_t layer, bool enabled);
    // Collision shape rows (data table 278): crouching, riding and the like switch the body
    // capsule and a capsule main collision object (attached kind 1) to a row's sizes; row 0 goes
    // back to the base shapes recorded at set-up. A row the table lacks changes nothing.
    void SetCollisionShapeRow(uint32_t rowId);
    // The base shapes `ApplyInitialMovementRow` records.
    struct CollisionShapeBase {
        ShapeDesc bodyShape;
        float bodyRadius = 0.0f;
        float bodyHalfHeight = 0.0f;
        uint64_t bodyWord64 = 0;
        uint32_t bodyWord32 = 0;
        uint32_t bodyFilter = 0;
        ShapeDescKind objectKind = ShapeDescKind::None;
        float objectRadius = 0.0f;
        float objectHalfHeight = 0.0f;
        BlendedAttachment objectAttachment;
        uint8_t recorded = 0;
        uint8_t objectRecorded = 0;
    } collisionShapeBase;
    // Records the base shapes from the body's collision body and the main collision object.
    void RecordCollisionShapeBase();
    // Traversal and interaction checks of a steered character: whether a ledge climb, a ledge
    // grab, a vault or an interaction may start now, and where it goes. For the player's
    // character the interaction manager has the last word: permission 2 refuses silently,
    // otherwise game event 2015 announces the interaction (entity, layout id, code) and
    // permission 1 refuses.
    struct TraversalTarget {
        WorldPosition position;
        float angle = 0.0f;
        uint8_t flag = 0;
    };
    bool CanClimbLedge(const Vector3& input, TraversalTarget* out) const;
    bool CanGrabLedge(TraversalTarget* out) const;
    bool CanVault(const Vector3& direction, TraversalTarget* out) const;
    bool CanUseKind119(const Vector3& input, uint32_t* outLayout, uint32_t* outCode) const;
    bool CanUseKind117(const Vector3& input, uint32_t* outLayout, uint8_t* outByte) const;
    // Generic interaction of type 2 to 4 (the candidate's flag bit of that number).
    bool CanUseInteraction(const Vector3& input, uint32_t* outLayout, uint32_t type) const;
    bool CanUseInteractionPoint(const Vector3& input, uint32_t* outLayout, WorldPosition* outPosition,
                                uint32_t outPair[2], float* outYaw, uint8_t* outByte) const;
    // The candidate's interaction direction is parallel or antiparallel to the yaw (0.1 rad).
    bool IsCandidateAxisAligned(float yaw) const;
    // The facing, and a non-zero input direction, lie within 54 degrees of the interaction
    // direction; the facing's angle to it goes to `outAngle` when given.
    bool IsFacingCandidate(const Vector3& input, float* outAngle) const;
    static constexpr uint32_t kInteractionEvent = 2015;
    // Defeat presentation: the character (and its two linked model entities) fade their model
    // parameters 20 and 3 out over 3 s (at once when instant), its timelines keep only the
    // layers the presentation row (data table 742) lists, its body-shape volumes stop blocking,
    // and the ground probe and timed effects stop. The row: 1 (instant) or 3 of a character row,
    // 2 or 4 of an object row, unless the variant row's column 38 names one.
    void EnterDefeatedPresentation(bool instant);
    uint32_t defeatPresentationRowId = 0;
    // Flag bit 15: placed at a spawn path, with collision-disable reason 4 held until released.
    static constexpr uint64_t kSpawnPathHold = uint64_t(1) << 15;
    static constexpr uint32_t kSpawnPathReason = 4;
    // Voices (data table 583): refused during slow motion, with a drawn weapon of a kind above 1,
    // and while pose rows 1, 2 or 3 are asked for, unless the voice row allows each; played on the
    // sound loops with the held voice bank. True when played.
    bool PlayCharacterSound(uint32_t voiceRowId);
    // The name of the variant row's name list the character uses: the only one, the one of
    // `createByte`, else a random non-empty one of the first five (null: none).
    const char* PickVariantName(const DataRow* variantRow) const;
    // Holds the resource of that name from the resource cache as the voice bank.
    void LoadVoiceBank(const char* name);
    Resource* heldVoiceBank = nullptr;
    void ReleaseVoiceBank();
    // A hovering character's start height: a draw in [3, 4) into `spawnHeightOffset`.
    float RandomizeHoverHeight();
    // The model-node value targets: the node-value fade is bound to this character and its model
    // and emptied; then every model instance that has a node named by the row (data table 764:
    // column 1 the offset of its names, column 2 their count) adds that node as a target.
    void BuildNodeValueTargets(uint32_t rowId);
    // Placement at a spawn path (before activation): for an entity made by a character or object
    // spawn part whose path id is not 0, flag bit 15 and collision-disable reason 4 hold until
    // the defeat or the spawn logic lets them go, and when the registry knows the path's start,
    // the move target is that start plus the spawn's offset turned by the start's yaw, 0.5
    // lower, facing the start's yaw (turned further by the spawn's own yaw when it has one).
    // False when the entity comes from no such part or the path id is 0.
    bool PlaceAtSpawnPath();
    // The entity-link listener's two notifications: the first, for the first linked model
    // entity, lets that entity's rigid bodies go; the second resets the timed node-reaction
    // entry of the linked model entity it names.
    void OnLinkNotified(EntityId id);
    void OnLinkNotifiedAgain(EntityId id);
    // A status hit on the character itself: the record (a weapon-stats snapshot) with the caller
    // value, the status id (data table 115) and the amount (the status's seconds) goes to the
    // battle parameters, which apply the status when its row exists. Nothing without battle
    // parameters. ApplyWeaponHit takes the snapshot of the character's current weapon (all zero
    // without a combat component).
    void ApplyHitRecord(const WeaponStats& record, uint32_t value, uint32_t statusId, float amount);
    void ApplyWeaponHit(uint32_t value, uint32_t statusId, float amount);
    // The push class row of the character row's push rules, in battle or out of it.
    void SetPushClassForBattle(bool inBattle);
    // Object entities: open (flag bits 27 and 28 clear) pushes as class 1, closed as class 2.
    void RefreshObjectPushClass();
    // While the timeline player tracks idle variants: clears the variant when the character runs,
    // when the party leader's behaviour modules hold it, or on level ground; the alternate pose
    // request follows the game's condition word.
    void UpdateIdleVariant();

    // The slot-value listener: a modifier value of a kind (14, 16, 26 tags, 39, 40, 46, 52, 65)
    // added to or removed from the character's modifier set.
    void OnValueAdded(uint32_t kind, uint32_t value);
    void OnValueRemoved(uint32_t kind, uint32_t value);
    // Slot values (0 to 23): kept only while the character has battle parameters (false
    // otherwise); a slot past 23 has no storage and is refused (false). The battle parameters
    // take the value as the slot's state; when that state shows a model-parameter row, the
    // row's running fades of this character end and the row is applied to the character (or
    // the linked model entity the state row names; nothing when that one is gone), over the
    // blend time through the character's fade pool when it is above 0, else at once.
    static constexpr uint32_t kSlotValueCount = 24;
    bool SetSlotValue(uint32_t slot, int32_t value, float blend);
    // Ends the character's running model-parameter fades of that name of kinds 0 to 7 and 10
    // to 13.
    void ClearSlotParameterFades(const char* name);
    // Keeps the battle parameters (null forgets them) and copies their slot values into the
    // slot table.
    void PublishBattleParameters(BattleParameters* parameters);
    // Tags: up to four values, each in a slot marked in `tagMask`.
    static constexpr uint32_t kMaxTags = 4;
    bool HasTag(uint32_t tag) const;
    // Adds the tag unless present; a full set ignores it.
    void AddTag(uint32_t tag);
    void RemoveTag(uint32_t tag);

    // Battle notifications of the combat component the character listens to. An action of kind
    // 17 or 18 counts in the play statistics; unless the action's row (data table 224) has byte 47
    // set, the fall tracker starts over and the movement stops. Entering and leaving a battle
    // switch the push class and, for the player's character, the per-battle statistics.
    void OnBattleActionNotified(uint32_t kind, const DataRow* actionRow);
    void OnBattleEntered();
    void OnBattleLeft();
    CharacterBattleListener battleListener{this};
    CharacterLinkListener linkListener{this};
    // The model-parameter fades the character runs (advanced at each frame start).
    ModelParameterFadePool parameterFades;
    // Named model-node reactions to hits, and the fade of the model-node value targets.
    NodeReactionSet nodeReactions;
    NodeValueFade nodeValueFade;
    // A hit reached the character (the combat component's two hit notifications): the node
    // reactions react; on the first kind, a vertical motion held by its bit 1 also takes bit 0.
    void OnHitNotified(const HitRecord* hit, bool second);
    // The frame's reactions job: node reactions and the node value fade advance, the surface
    // value is refreshed.
    void UpdateReactionsAndSurface(float frameSeconds);

    // The first two per-frame steps of every character (frame time scaled by the entity's).
    static constexpr uint32_t kStateBitCount = 12;
    void BeginFrame(float frameSeconds);
    // After activation an idle character starts its idle action at a random phase, so that a
    // crowd does not breathe in step.
    void OnAfterActivation();
    void UpdateDeferredRequests(float frameSeconds);
    // The frame's stuck check of an active character: the detector follows the party leader,
    // and a character that becomes stuck is announced (game event 2019); one that is free again
    // has its detector start over.
    void UpdateStuckDetector();
    // The frame's holder requests: each dirty request (model nodes "holder", then "subholder")
    // is taken once; its level 1 value, else its level 0 value, shows the node (1) or hides it
    // (any other non-zero value); 0 in both leaves the node as it is.
    void ApplyHolderRequests();
    // Object entities (flag bit 43): engaged (bit 27) or held (bit 28).
    static constexpr uint64_t kObjectEngaged = uint64_t(1) << 27;
    static constexpr uint64_t kObjectHeld = uint64_t(1) << 28;
    // An object's navigation agent keeps flag bit 21 while the object is engaged or held.
    void RefreshNavigationObjectFlag();

    bool IsAirborne() const { return (flags & kAirborne) != 0; }
    // The current battle action holds the character on the ground, or its battle parameters'
    // condition 17 does.
    bool IsGroundHeld() const;
    // Switches one reason (bit) of the hit volumes off or back on; the volumes are on while no
    // reason holds them off.
    void SetHitVolumeFlag(bool enabled, uint32_t reason);
    bool AreHitVolumesOn() const { return hitVolumeOffReasons == 0; }
    // Whether action kind 0 to 29 may start under the character's restriction mask.
    bool AllowsActionKind(uint32_t kind) const { return ActionRestrictions::Allows(actionRestrictions, kind); }

    // Facing. The turn itself is the facing controller's; these set, advance and read it.
    // Faces the rotation at once (a pitch or roll is first reduced to its yaw); no turn is left.
    void SetRotation(const Vector3& rotation);
    // Moves the current yaw; a running or needed turn toward the unchanged target restarts.
    void SetYaw(float yaw);
    // Turns toward the yaw; changes under a degree (exact: under the float epsilon) are ignored.
    void SetTargetYaw(float yaw, bool exact);
    // Advances the turn while cancel kind 8 is allowed; otherwise pauses it while the current
    // timeline allows turning, else stops it where it is.
    void UpdateTurn(float frameTime);
    Vector3 GetFacingDirection() const;
    Vector3 GetTargetFacingDirection() const;
    // The yaw of the body's rotation (the facing's yaw without a body).
    float GetYaw() const;
    // True when the direction lies within 80 degrees of the reverse of the reference; the
    // angle is stored into `outAngle` when given.
    static bool IsDirectionWithinCone(const Vector3& direction, const Vector3& reference, float* outAngle);

    // Action permissions. The restriction mask, the parent chain, the game-wide feature
    // restrictions and the cancel rules decide together; see each query.
    // Kind allowed by this character's mask and by every parent's along the chain (a chain
    // that loops or runs deeper than 8 parents stops there).
    bool CanPerformInChain(uint32_t kind) const;
    // Whether interrupt kind 0 to 15 may cancel now; kinds of 16 or more are refused.
    bool IsCancelKindAllowed(uint32_t kind) const;
    // Switches interrupt kind 0 to 15 off (on = true) or back on; others change nothing.
    void SetCancelKindDisabled(uint32_t kind, bool on);
    bool CanAct() const;
    bool CanActInChain() const;
    // As CanAct with cancel kind 7; with a yaw and flag bit 3 set, a turn smaller than the turn
    // tolerance is refused.
    bool CanTurnAct(const float* targetYaw) const;
    bool CanStartKind6() const;
    bool CanPerformKind6() const;
    bool CanPerformKind12() const;
    bool CanStartInteraction(bool refuseWhileAirborne) const;
    // False while a battle action request is pending; true without a state component.
    bool CanStartBattleAction(uint32_t battleActionRowId) const;
    // The party leader answers CanAct, the controlled non-leader asks the leader; any other
    // character answers false until it has an AI combat component.
    bool IsReadyForCommand(bool flagOnly) const;
    // Ledge actions: action kind 28 along the chain, a character row and battle parameters whose
    // status 39 (when applied) has the value 0.
    static constexpr uint32_t kLedgeActionKind = 28;
    static constexpr uint32_t kLedgeBlockingStatus = 39;
    bool CanUseLedgeActions() const;
    // The timeline player of the animation component, or null.
    CharacterTimelinePlayer* GetTimelinePlayer() const { return timelinePlayer; }
    // The sibling animation component when it is the real class; null without one and for the
    // plain type-4 stand-in an entity manager makes when the animation classes are not bound
    // (its payload must never be read).
    AnimationComponent* GetBoundAnimation() const;

    // Actions. Action ids with a fixed meaning.
    static constexpr uint32_t kIdleAction = 10000;
    static constexpr uint32_t kPlayerSwapAction = 10006;
    static constexpr uint32_t kPlayerSwapSubstitute = 10125;
    static constexpr uint64_t kFlagMotionActive = uint64_t(1) << 2;
    static constexpr uint64_t kRefuseSwapAction = uint64_t(1) << 16;
    static constexpr uint64_t kRefuseIdleAction = uint64_t(1) << 26;
    // Plays the action on the timeline player and copies it to the action mirror; true when a
    // timeline started it. Refusals (flag bits 26 and 16 unless forced) start and copy nothing.
    bool PlayAction(uint32_t actionId, const ActionPlayParams& params, ActionPlayResult* result);
    bool PlayActionWithBlend(uint32_t actionId, float blendTime, ActionPlayResult* result);
    // Clears the motion markers and resets the timelines, then plays the idle action.
    bool ResetToIdleAction();
    void ResetMotionMarkers();
    void ReturnToIdle(const ReturnToIdleRequest& request);
    void RequestReturnToIdle(bool instantSheathe, bool skipReset, float blendTime, bool keepState, bool keepWeapon);
    // Makes the follower copy every action this character plays (null: no follower). A follower
    // that would close a loop of mirrors is refused (false); an earlier follower is detached.
    bool SetActionMirror(CharacterComponent* follower);
    // Hands the mode to the timeline players of this character and its mirrors in turn.
    void SetTimelineModeOnChain(int32_t mode);
    // Applies the request to the timeline players of this character and its mirrors in turn;
    // the last player's answer (false when this character has no timeline player).
    bool ApplyTimelineRowOnChain(const TimelineRowRequest& request);
    // Byte 37 of the current timeline's row of data table 14; true while no timeline runs, false
    // without a timeline player or a row.
    bool GetCurrentTimelineRowFlag() const;
    // Reasons 0 and 1 freeze the timeline player while any is set; others stop the program.
    void SetTimelineFreezeReason(uint32_t reason, bool on);

    // Air and falling.
    static constexpr uint64_t kJumping = uint64_t(1) << 6;
    static constexpr uint64_t kAirRestricted = uint64_t(1) << 10;
    static constexpr uint64_t kAirLanding = uint64_t(1) << 11;
    static constexpr uint64_t kFallingForced = uint64_t(1) << 36;
    // Flag bit 0 and restriction bit 10 (no actions in the air); going airborne clears bit 4.
    void SetAirborne(bool on);
    // Starting to fall while airborne counts as falling at once; otherwise the air time and the
    // movement lock start over.
    void ResetAirTime(bool startFalling);
    // Stores the vertical speed when the character may take it (rising, forced or airborne,
    // and gravity on or forced).
    void SetVerticalSpeed(float speed, bool force);
    bool IsVerticalMotionEnabled() const;
    // ignoreJump: a jump (flag bit 6) alone does not count as falling.
    bool IsFalling(bool ignoreJump) const;
    float GetProbeLength() const { return 15.0f; }
    // The frame's ground probe: the foot, ground and near-ground queries, re-run only when the
    // character moved more than 0.5 across or up since the last (the party leader every frame),
    // then the turn reference and the slope timer. Runs on job workers, one character each.
    static constexpr uint64_t kGroundProbed = uint64_t(1) << 38;
    static constexpr uint64_t kGroundProbeOff = uint64_t(1) << 39;
    static constexpr uint64_t kSlopeTracked = uint64_t(1) << 24;
    void ProbeGround(float frameSeconds);
    // The slope timer: `slopeAngle` takes the angle (degrees); a climb of 7.5 or more or a descent
    // of 15 or more adds the frame time to `steepSlopeTime`, any other angle restarts it.
    void TrackSlope(float angleDegrees, float frameSeconds);
    // The surface value under the character from its view slot's environment state: the state's
    // active parameter when positive (else -1), or, when the state answers per position, an
    // asynchronous query whose answer lands in `surfaceOverride` later (flag bit 25 while pending).
    void RefreshSurfaceValue();
    // The answer of an environment query: finds the character again by id.
    static void ReceiveSurfaceValue(uint32_t entityId, float value);
    // World height of the entity over the ground hit; the probe length without a ground hit.
    float GetHeightAboveGround() const;
    // The same over the foot probe's hit.
    float GetHeightAboveFootHit() const;
    // World height of the entity over the point the body last stood on; 0 without a body or
    // such a point.
    float GetHeightAboveSupport() const;
    // Whether a long fall of this character may be signalled: the party leader (or flag bit 37)
    // under no control mode, not airborne-restricted, in no controlling state, on a movement row
    // that allows it (byte 225), and on a map that does not suppress it (byte 78 of its row).
    bool IsHighFallSignalAllowed() const;
    // 1 for the party leader running a behaviour module; else the kind of the current state (0
    // without one).
    uint32_t GetStateControlKind() const;
    // The frame's air step: air time, falling turn reason, body movement, gravity, the body's
    // vertical velocity and the hit-volume switch of action kind 24. Nothing while suspended.
    void UpdateAirAndVerticalMotion(float frameSeconds);

    // Landing and take-off after the physics step. Bit 12 marks the frame of a landing, bit 8 a
    // landing out of a locked fall; bit 4 stands for "on the ground, landing handled".
    static constexpr uint64_t kGrounded = uint64_t(1) << 4;
    static constexpr uint64_t kFallStarted = uint64_t(1) << 5;
    static constexpr uint64_t kLockedLanding = uint64_t(1) << 8;
    static constexpr uint64_t kLanded = uint64_t(1) << 12;
    static constexpr uint64_t kNoContactEffects = uint64_t(1) << 19;
    // The post-physics ground state: lands a supported character, lifts off an unsupported one,
    // then settles the falling state (nothing while suspended is the pass's business).
    void UpdatePostPhysicsGroundState();
    // Follows a fall that started (bit 5) into the falling state (bit 6) and out of it.
    void UpdateFallingState();
    void Land();
    // Back on the ground: gravity, vertical speed, air time, the movement lock and the fall
    // tracker start over.
    void ResetAirState();
    // The entity is being removed, state bit 9 holds it, or it is flagged away: the per-frame
    // steps leave the character as it is.
    bool IsSuspended() const;

    // Foot contacts: advanced with the character's frame time (nothing while suspended or with
    // flag bit 40), then their take-off, landing and step effects.
    void TrackFootContacts(float frameSeconds);
    void UpdateFootContacts();
    // Footstep and surface effects. The effect id and scale columns of footstep kind 0 to 5 in
    // the footstep row (false for other kinds).
    static bool GetFootstepColumns(uint32_t kind, uint32_t* effectColumn, uint32_t* scaleColumn);
    // A footstep effect made (not started) for the kind at the position; null when the footstep
    // row does not resolve, the entity has no effect component, the kind is not 0 to 5 or the
    // row names no effect.
    EffectInstance* CreateFootstepEffect(uint32_t kind, uint32_t surfaceRowId, uint32_t colour,
                                         const WorldPosition& position, float surfaceValue);
    EffectInstance* PlayFootstepEffect(uint32_t kind, uint32_t surfaceRowId, uint32_t colour,
                                       const WorldPosition& position, float surfaceValue);
    // The surface is wet by the collision world's test of `surfaceOverride` (when 0 or more) or
    // of the given value.
    bool IsWetSurface(float surfaceValue) const;
    static void SetWetSurfaceTest(bool (*test)(float value));
    // A generic surface effect of the resource (path) for the surface row's dry or wet group
    // (columns 4/5, after the effect substitutions); null when the group is 0, the path is
    // missing or no instance is made. Made following the entity, not started.
    EffectInstance* CreateSurfaceEffect(const char* resource, const char* name, uint32_t surfaceRowId, uint32_t colour,
                                        const WorldPosition& position, float scale, float surfaceValue);

    // One contact of a foot with the ground, filled and tested by the contact operations.
    struct FootContact {
        WorldPosition remembered[2];
        WorldPosition emission;
        uint32_t colour = 0xffffffffu;
        uint32_t surfaceRowId = 0;
        float surfaceValue = 0.0f;
        uint8_t trail = 0;
        uint8_t stepEffect = 0;
        uint8_t conditionalEffect = 0;
        uint8_t enabled = 0;
        // What the set-up gives a contact: the character and its locators, the foot locator
        // (0: inactive), the contact profile (data table 280), the two probe hit ids (-1: none),
        // the contact's scale, the entity's scale and whether its first touch-down is quiet.
        CharacterComponent* owner = nullptr;
        LocatorComponent* locators = nullptr;
        int32_t hitId = -1;
        int32_t waterHitId = -1;
        int32_t locatorId = 0;
        uint32_t profileId = 0;
        float scale = 1.0f;
        float entityScale = 1.0f;
        uint8_t suppressStep = 0;
    };
    // Foot contacts of the foot-set row (data table 281: column 1 the offset of its locator ids,
    // column 2 their count, column 3 the scale): one per locator id while there is room (6), each
    // with the profile row `profileId`; `effectScale` takes `scale`. The row id is kept even when
    // the row or the entity's LocatorComponent is missing (then no contact is added).
    void AddFootContacts(uint32_t rowId, uint32_t profileId, float scale);
    // The per-contact operations of the contact side: the trail update and the conditional
    // test (true: no conditional effect). Until installed there is no trail and the test says no.
    struct FootContactOperations {
        void (*updateTrail)(CharacterComponent& owner, FootContact& contact) = nullptr;
        bool (*conditionalTest)(const CharacterComponent& owner, const FootContact& contact) = nullptr;
    };
    static void SetFootContactOperations(const FootContactOperations& operations);
    // One enabled contact's work of the frame: its trail, its step effect (kind 0 at the
    // emission position) and its conditional effect (kind 2 at the first remembered position).
    void EmitFootContact(FootContact& contact);
    // The take-off effect (contact kind 3: a ray 1.0 down from 0.5 above the contact point,
    // locator 1035, while near the ground, else the foot probe's hit) and the landing effect
    // (kind 4: a ray 0.7 down from the same start, else the entity's place with the foot
    // probe's surface); both only while the foot probe has hit a body.
    void EmitFootContactEffect();
    void EmitBodyContactEffect();
    void EmitContactEffect(uint32_t kind);

    // Body movement. Hands the frame's position (hover height and motion delta applied) and
    // rotation to the body, then clears the motion delta.
    static constexpr uint64_t kHoverActive = uint64_t(1) << 21;
    // The block bit of the vertical motion that holds a hovering character up.
    static constexpr uint32_t kHoverBlockBit = 3;
    void ApplyBodyMovement(float frameSeconds);
    // Byte 140 of the character row; false without one.
    bool KeepsHoverHeight() const;
    // The height a hovering character makes for: its ground plus the lift, or a carrier's
    // ground (when more than 0.01 higher) plus the lift, at most 5.0 over its own ground.
    static float HoverTargetHeight(float ownGround, const float* carrierGround, float lift);
    // Flag bit 13: the body takes `bodyTilt` over the facing yaw (not under a control mode).
    static constexpr uint64_t kBodyTilted = uint64_t(1) << 13;
    // The facing yaw tilted about the character's own X, then Y, then Z axis by `tilt` (zero
    // angles skipped), as Euler angles; the plain yaw when no angle applies.
    static Vector3 TiltedRotation(float yaw, const Vector3& tilt);
    // Puts the body on the move target (swept there from where it is, or dropped to the ground
    // under it, as the target asks), faces the target's yaw, and clears the target.
    void ApplyMoveTargetSnap();
    // Move targets: the body snaps to the target at its next movement.
    void SetMoveTarget(const WorldPosition& position, float yaw, uint8_t mode, int16_t value);
    void ApplyMoveTarget(const MoveTarget& target);
    // The move target while one is pending, else the body's position plus the pending motion.
    WorldPosition GetPredictedPosition() const;

    // Gait and speed. Gaits are 1 (walk) to 4; 0 is standing.
    static constexpr uint64_t kImmovable = uint64_t(1) << 9;
    static constexpr uint64_t kTopGaitAlways = uint64_t(1) << 41;
    // The smallest positive speed cap; 0 when nothing caps the speed.
    float GetSpeedLimit() const;
    int32_t GetGait() const;
    // As GetGait, but any positive speed is at least gait 1.
    int32_t GetMoveGait() const;
    float GetGaitSpeed(int32_t gait) const;
    // The gait's speed over the movement row's reference speed (column 3); 0 when the row gives
    // no reference speed.
    float GetGaitSpeedRatio(int32_t gait) const;
    bool CanUseGait1() const;
    bool CanUseGait2() const;
    bool CanUseGait3() const;
    bool IsTopGaitAllowed() const;
    bool CanUseTopGait() const;
    void AddMotion(const Vector3& delta);
    // Moves the pending move target along (when one is followed), stops the character and
    // faces the rotation; the caller moves the entity.
    void Teleport(const WorldPosition& position, const Vector3& rotation);
    void SetImmovable(bool on) { flags = on ? (flags | kImmovable) : (flags & ~kImmovable); }
    // By the origin's kind: a character row's column 10, 9.16666614e10 for object rows, else 100.
    float GetWeight() const;

    // Push rules. The push class: the first non-zero override, else the default row.
    uint32_t GetPushClass() const;
    // The shares of a push between this character and the other (bodies of the given masses)
    // from their push-class rows; false, with self 1 and other 0, when a row is missing.
    bool GetPushRatios(float* selfRatio, float* otherRatio, float ownMass, const CharacterComponent& other,
                       float otherMass) const;
    // Whether a push between this character and the other is turned (sides differ and either's
    // battle action pushes sideways or along its axis), and the turned push.
    bool IsPushRedirected(EntityId other) const;
    Vector3 RedirectPush(EntityId other, const Vector3& push) const;

    // Hit volumes and push-out. The attached-object component registers the volumes it makes
    // for the character under a name (the key). List A holds the pushing volumes (kinds 1 and
    // 20), list B any volume. A full list (96 links) or a 49th name is refused (false) with
    // nothing changed.
    static constexpr uint64_t kContactsOff = (uint64_t(1) << 31) | (uint64_t(1) << 32) | (uint64_t(1) << 33);
    bool RegisterHitVolume(AttachedCollisionObject* volume, const HitVolumeDescription* description, const char* key);
    bool RegisterAnyHitVolume(AttachedCollisionObject* volume, const HitVolumeDescription* description,
                              const char* key);
    // Keeps `volume` as the body volume (a reference; the previous one is let go).
    void KeepBodyVolume(AttachedCollisionObject* volume, float radius, float halfHeight);
    // Unlinks every group and drops the links' volume references and the body volume's.
    void ReleaseHitVolumes();
    // The pushing spheres that have an alternate radius take it (the animation's alternate
    // mode, on) or go back to their own radius (off).
    void SetHitVolumeRadiusMode(bool alternate);
    // Switches the radii when the animation component's mode word becomes or stops being 3 (the
    // alternate mode); nothing while it stays on one side.
    void FollowAnimationModeForHitVolumes(int32_t animationMode);
    uint8_t hitVolumesAlternate = 0;  // the radii are the alternate ones
    // Drops the volume references of the contact sets not consumed yet.
    void ReleaseVolumeContacts();
    // The frame's contact gathering (job workers, one character each): the overlaps of every
    // pushing volume, as the push that gets the volume out of each touched body.
    void QueryVolumeContacts();
    // The contact of one overlap hit of a volume; false when the hit gives none (this
    // character's own body, a gone entity, a character whose push ratios are not found).
    bool MakeVolumeContact(const CollisionDetailedHit& hit, VolumeContact* out) const;
    // The frame's push-out (job workers): moves the pending motion out of what the volumes
    // overlap, then slides it along what they would run into, collecting the pushes handed to
    // the characters in the way. Nothing without contact data.
    void ComputePushOut();
    // One sweep hit of a volume at `volumePosition` moving by `motion`: the slide and the
    // other's push merged into the body's group. False when the hit is ignored.
    bool AddSweepHit(const CollisionDetailedHit& hit, const Vector3& motion, const WorldPosition& volumePosition,
                     PushMergeGroups* groups);
    // The end of one volume's sweep: each group's push for its character goes into that
    // character's push record (up to 8 characters; further ones get none this frame), and the
    // merged slides into the pending motion.
    void CollectSweepPushes(const PushMergeGroups& groups);
    // Hands the pushes to the other characters and tells both sides of each contact (one
    // thread, after every character's ComputePushOut).
    void ApplyPushOut();
    // Pushes loose physics objects out of a moving character's way (flag bit 45).
    static constexpr uint64_t kPushesSmallObjects = uint64_t(1) << 45;
    void PushSmallObjects();
    // One object found in the way (its push limits row of data table 660): unless it already
    // moves or turns too fast, it stops and rolls away from `from`.
    static void PushSmallObject(RigidBodyComponent* object, const DataRow* limits, const WorldPosition& from);

    // MovementLockOwner.
    void SetMovementLockFlag(bool on) override { actionRestrictions.Set(13, on); }
    bool IsUnarmedFlagSet() const override { return unarmed != 0; }
    int32_t GetWeaponMode() const override { return weaponMode; }

    // Identity.
    uint32_t tags[4] = {};
    uint64_t tagMask = 0;
    CharacterComponent* listenerOwner = nullptr;
    uint8_t cancelKindBytes[16] = {};
    MoveTarget moveTarget;
    uint64_t volumeContactCount = 0;

    // Sibling components, cached by Initialize.
    ModelComponent* model = nullptr;
    CharacterBodyComponent* body = nullptr;
    CharacterCombatComponent* attachment = nullptr;
    AnimationComponent* animation = nullptr;
    // The animation component's timeline player (null while the animation component has none).
    CharacterTimelinePlayer* timelinePlayer = nullptr;
    NavigationAgentComponent* navigationAgent = nullptr;
    AttachedObjectComponent* attachedObjects = nullptr;
    EntityLinkComponent* entityLink = nullptr;
    CharacterStateComponent* state = nullptr;
    EffectComponent* effects = nullptr;
    CharacterComponent* actionMirror = nullptr;
    CharacterComponent* mirroredCharacter = nullptr;

    // Foot contacts and model-node requests.
    uint64_t footContactCount = 0;
    FootContact footContacts[kMaxFootContacts];
    struct HolderRequest {
        uint8_t level0 = 0;
        uint8_t level1 = 0;
        uint8_t dirty = 1;
    } holderRequests[2];

    // Stuck detector and rows.
    StuckDetector stuckDetector;
    const DataRow* stateSetRow = nullptr;
    const DataRow* footstepRow = nullptr;
    const DataRow* movementRow = nullptr;  // row 0 of data table 42 until a row sets another
    const DataRow* characterRow = nullptr;
    const DataRow* objectRow = nullptr;
    void* effectSubstitutions = nullptr;
    uint64_t effectSubstitutionCount = 0;

    // Ground, air and motion.
    WorldPosition groundProbeOrigin;
    float groundProbeYaw = 6.2831855f;  // 2 pi and above: no probe made yet
    uint32_t disabledCancelKinds = 0;
    uint32_t movementRowOverrides[3] = {};
    float airTime = 0.0f;
    float fallThreshold = 0.0f;  // column 14 of the movement row
    float facingLag = 0.0f;
    float landingSpeed = 0.0f;
    float effectScale = 1.0f;
    float spawnHeightOffset = 0.0f;
    float slopeAngle = 0.0f;
    float steepSlopeTime = 0.0f;
    float surfaceOverride = -1.0f;  // used when 0 or more
    EntityId parentCharacterId = 0;
    Vector3 motionDelta;
    Vector3 bodyTilt;

    // Movement records.
    FacingController facing;
    MovementParameters movement;
    MovementLock movementLock;
    VerticalMotion verticalMotion;

    // Action permissions and battle state.
    RestrictionMask actionRestrictions;
    BattleParameters* battleParameters = nullptr;
    int32_t slotValues[kSlotValueCount] = {};
    uint32_t poseRequestReasons[6] = {};
    WeaponStance weaponStance;
    CharacterSlotBlock slots;
    void* slotBlockUser = nullptr;
    EasedValue momentum{EasedValue::kLinear, 0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 momentumDirection;
    uint32_t exclusionReasons = 0;
    // The collision object the exclusion sub-object holds a reference of (null: none); let go
    // at shutdown and destruction.
    AttachedCollisionObject* exclusionVolume = nullptr;
    void ReleaseExclusionVolume();
    // The look runs in its primary mode: weapon held ready (mode 3) or a battle action of kind 1.
    bool IsLookingAsPrimary() const;
    Entity* selfEntity = nullptr;
    Entity* linkedEntity = nullptr;
    CharacterComponent* linkedCharacter = nullptr;
    CharacterStateComponent* linkedState = nullptr;
    Vector3 linkedVector;
    uint64_t linkedWord = 0;

    // Hit volumes.
    uint64_t hitVolumeLinkCountA = 0;
    HitVolumeLink hitVolumeLinksA[kMaxHitVolumeLinks];
    uint64_t hitVolumeLinkCountB = 0;
    HitVolumeLink hitVolumeLinksB[kMaxHitVolumeLinks];
    uint64_t hitVolumeGroupCount = 0;
    HitVolumeGroup hitVolumeGroups[kMaxHitVolumeGroups];
    // The body volume (a kind-25 volume of the body shapes; one reference) and its sizes.
    AttachedCollisionObject* bodyVolume = nullptr;
    float bodyVolumeRadius = 0.0f;
    float bodyVolumeHalfHeight = 0.0f;
    VolumeContactSet volumeContacts[kMaxVolumeContacts];
    PushRecord pushRecords[kMaxPushAccumulators];

    // Detectors and pair links.
    EntityId entityId = 0;
    LedgeDetector ledgeDetector;
    struct InteractionSearch {
        void* owner = nullptr;
        int32_t candidateId = -1;
        Vector3 points[4];
        uint32_t flags = 0;
        // The current candidate (valid while `hasCandidate`).
        uint8_t hasCandidate = 0;
        InteractionCandidate candidate;
        const InteractionCandidate* Current() const { return hasCandidate != 0 ? &candidate : nullptr; }
    } interactionSearch;
    PairLink pairHost = PairLink::Host();
    PairLink pairGuest;
    TimelineSlotRequest timelineSlotRequests[2];

    // Probe results.
    CharacterProbeHit footProbeHit;
    CharacterProbeHit groundHit;
    CharacterProbeHit shapeProbeHit;
    FallTracker fallTracker;

    float turnValue = 0.0f;
    uint64_t motionWord = 0;
    float motionWordValue = 0.0f;
    float turnTolerance = 0.0f;  // least facing change of a turning action while flag bit 3 is set
    float yawMarkers[2] = {-1000.0f, -1000.0f};  // -1000 or less: no marker
    float gaitRefreshTimer = 0.0f;
    uint32_t pendingStateSetRowId = 0;  // applied at the next frame start
    uint32_t maxGait = 4;
    uint32_t frameStartGait = 0;
    uint32_t modifierCount14 = 0;
    uint32_t footContactRowId = 0;
    uint32_t collisionShapeRowId = 0;
    uint32_t modifierValue14 = 0;
    uint32_t modifierValue16 = 0;
    uint32_t modifierValue39 = 0;
    uint32_t modifierValue40 = 0;
    int32_t variationId = 1;
    uint8_t voiceSlot = 255;
    uint32_t footstepRowId = 0;
    uint32_t pushClassOverrides[6] = {};
    uint32_t pushClassRowId = 0;
    uint64_t pushAccumulatorCount = 0;
    uint64_t pushPartnerCount = 0;
    EntityId pushPartners[kMaxPushPartners] = {};
    const DataRow* controlModeRow = nullptr;
    // Hears the modifier set (the sensor of a watching body-shape volume) and keeps it.
    CharacterSlotValueListener slotValueListener{this};
    uint64_t flags = 0;
    uint32_t timelineFreezeReasons = 0;
    uint32_t collisionDisableReasons = 0;
    uint32_t hitVolumeOffReasons = 0;
    uint8_t createByte = 0;
    uint8_t noContactData = 0;
    uint8_t nearGround = 0;
    uint8_t pendingLandingEffect = 0;
    uint8_t pendingTakeOffEffect = 0;
    uint32_t stateOffBits = 0;
    SoundLoopSet soundLoops;
    uint8_t soundLoopsStopped = 0;
    uint32_t progressKey[4] = {};
    uint8_t unarmed = 0;
    int32_t weaponMode = MovementLockOwner::kNoAttachment;
    // The mode value the status component's engagement mode sets, and whether it was applied at
    // once (not quietly).
    int32_t modeValue = 1;
    uint8_t modeValueApplied = 0;

private:
    void ApplyControlModeStep(uint32_t byte, bool enter, const DataRow* row);
    // The player branch of the interaction checks (true: the player, or anyone else, may go on).
    bool AskInteractionPermission(uint32_t layoutId, uint64_t flagWord, uint32_t code) const;
    float HeightAboveHit(const CharacterProbeHit& hit) const;
    bool RegisterVolumeLink(AttachedCollisionObject* volume, const HitVolumeDescription* description, const char* key,
                            bool pushingOnly, bool listA);
    void AddPushPartner(EntityId id);
    // Switches the movement lock off for a character back on the ground or starting its air time
    // over: its value and the air bits (2, 4, 5) and the allow bits go.
    void ReleaseAirMovementLock();
};

// The character component of the entity with that id (null: none, or no entity manager).
CharacterComponent* FindCharacterComponent(EntityId id);

// Names for the user interface: the text of a name row (data table 232; "" when missing), the
// name id of a character row (data table 26, column 28) and of an object row (data table 37:
// the first row of its name group (data table 718) whose game condition holds, else column 7).
const char* GetNameText(uint32_t nameId);
uint32_t GetCharacterNameId(uint32_t characterRowId);
uint32_t GetObjectNameId(uint32_t objectRowId);
// The object row (data table 37) of the id; null for 0 or a missing row.
const DataRow* FindCharacterModelRow(uint32_t objectRowId);
