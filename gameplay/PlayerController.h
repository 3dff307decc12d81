#pragma once
// PlayerController: the player. One instance, created by the world-system builder and reached
// through g_playerController from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <atomic>
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "gameplay/AimSelector.h"
#include "gameplay/AttackReactionWindow.h"
#include "gameplay/PlayerAbilitySets.h"
#include "game/services/CooldownList.h"

class Entity;
struct DataRow;
class InputActionState;
struct MovementCommand;

// Sees the controlled character's input after its behaviour modules (while enabled).
class AuxiliaryInputHandler {
public:
    virtual void HandleInput(const InputActionState* input, Entity* entity, MovementCommand* command) = 0;

protected:
    ~AuxiliaryInputHandler() = default;
};

// Told when the controlled character's pending-result countdown runs out.
class PendingResultHandler {
public:
    virtual void OnPendingResult(uint8_t resultByte) = 0;

protected:
    ~PendingResultHandler() = default;
};

class PlayerController : public WorldObject<PlayerController> {
public:
    PlayerController() = default;
    ~PlayerController() override;

    // The move-stick pair (horizontal, vertical; -100 to 100) the controller last stored: the
    // stick readers keep it while the stick moves by a unit or less.
    int32_t storedMoveStickX = 0;
    // The entity id of the character the player controls (0: none).
    // The riding state: set while the controlled character rides a mount (the mount's id, and
    // the rider owning it).
    bool riding = false;
    uint32_t riddenMountId = 0;
    // The controlled character's control-flag bits that keep it busy (0x100, 0x4000) and its
    // data row id.
    uint32_t controlFlags = 0;
    int32_t controlledRowId = 0;
    // The owner of an entity: the rider when it is the ridden mount, else the controlled character
    // for itself; 0 when none.
    uint32_t GetOwnerOf(uint32_t entityId) const
    {
        if (entityId != 0 && entityId == riddenMountId) {
            return controlledEntityId;
        }
        return entityId != 0 && entityId == controlledEntityId ? controlledEntityId : 0;
    }
    // The field-action holder: the held action (3: the guide action) and its hold stage 0..3, and
    // the guide action's level (0 available, 1 pending, 2 blocked, 3 not allowed).
    int32_t heldFieldAction = 0;
    int32_t holdStage = 0;
    int32_t guideActionLevel = 0;
    // The companion guide that answers the guide action (null: none).
    void* guideInterface = nullptr;
    uint32_t controlledEntityId = 0;
    bool IsControlledEntity(uint32_t entityId) const { return entityId != 0 && entityId == controlledEntityId; }
    // Scene party marks also mark the navigation agents of the party's entities while set.
    bool markingSetting = false;
    // Set while the controlled character leads the party.
    bool leaderFlag = false;
    int32_t storedMoveStickY = 0;
    // Non-zero: the controlled character's action 10006 plays as 10125 while it is not defeated.
    uint32_t actionSubstitution = 0;
    // The last action 10125 the leader started, and the return-to-idle requests passed on.
    uint32_t substitutedActionStarted = 0;
    uint32_t returnToIdleCount = 0;
    bool lastReturnInstantSheathe = false;
    // Raises the height over the last support at which a fall counts as high (6.0 to 15.0).
    bool alternateFlag = false;
    // While set, characters of the player's side other than the controlled one may not enter
    // battle.
    uint8_t holdParty = 0;
    // The entity that may not enter battle: the first id, or the second while the first is 0.
    uint32_t exemptEntityIds[2] = {};
    // The behaviour-module bookkeeping of the controlled character: entries {module id, stored
    // value}, one of which may be selected.
    struct ModuleEntry {
        uint32_t moduleId = 0;
        uint32_t storedValue = 0;
    };
    std::vector<ModuleEntry> moduleEntries;
    uint32_t selectedEntry = 0;
    bool selectedEntryValid = false;
    // The controlled character's current action set.
    uint32_t currentActionSetId = 0;
    // The override pair (a percentage, 100 when restored, and its flag).
    uint32_t overridePercentage = 100;
    bool overrideFlag = false;
    // Flag word: bit 4 skips one frame of T1's countdown; bit 8 holds T2 counting up to 0.1 s.
    static constexpr uint32_t kFlagSkipTimer1 = 1u << 4;
    static constexpr uint32_t kFlagTimer2 = 1u << 8;
    uint32_t flagWord = 0;
    float timer1 = 0.0f;
    float timer2 = 0.0f;
    AuxiliaryInputHandler* auxiliaryInput = nullptr;
    bool auxiliaryInputEnabled = false;
    PendingResultHandler* pendingResult = nullptr;
    // Whether the controlled character's stance 10 takes the attack of that attacker. The
    // stance's rules belong to the player's abilities, which are not built yet: it takes none.
    bool AcceptsStanceAttack(uint32_t attackerId, const class AttackVolume& attack) const
    {
        (void)attackerId, (void)attack;
        return false;
    }
    // Permits flag 0x8 on the attack data of the controlled character's new attacks (set while
    // its current battle action was started airborne).
    bool attackFlag8Allowed = false;
    // Restores the override pair.
    void RestoreOverride()
    {
        overridePercentage = 100;
        overrideFlag = false;
    }
    // The event runner's hold counter: raised while something needs the runner held.
    std::atomic<int32_t> eventRunnerHoldCount{0};

    // The on-screen aiming mode of scripted encounters.
    AimSelector aimSelector;
    // Watches the attacks aimed at the controlled character.
    AttackReactionWindow attackReactionWindow;
    // The player's ability sets.
    PlayerAbilitySets abilitySets;

    // The log: while logFlag is set, log lines are shown; the ids of the last 16 lines posted
    // (rows of data table 983) are kept either way, oldest first.
    static constexpr uint32_t kRecentLogCount = 16;
    bool logFlag = false;
    void AppendLogEntry(uint32_t id);
    uint32_t GetRecentLogCount() const { return m_recentLogCount; }
    uint32_t GetRecentLog(uint32_t i) const { return i < m_recentLogCount ? m_recentLogs[i] : 0; }
    // Whether the action is ready in the cooldowns (see CooldownList::IsReady).
    bool IsActionReady(uint32_t actionId) const { return cooldowns.IsReady(static_cast<int32_t>(actionId)); }
    // What action 360 plays as in the current mode (360 when nothing replaces it).
    uint32_t action360Replacement = 360;
    // The game-mode flags (bit 0: abilities stay available while on cooldown).
    uint32_t gameModeFlags = 0;
    // The player-character creation keys that hold the ability sets' shared resources.
    uint32_t abilitySetRequestCount = 0;
    // Player-controller conditions: 76 (an ability set of type 9 steers the mode actions) and 82
    // (the mode's first action is 394).
    bool condition76 = false;
    bool condition82 = false;
    // The control state: 2 and 3 accept commands.
    uint32_t controlState = 0;
    // The controlled character's current action row (data table 224), or null.
    const DataRow* currentActionRow = nullptr;
    // The player's ability and action cooldowns.
    CooldownList cooldowns;
    // The per-frame drive of the attack reaction window.
    void UpdateAttackReactionWindow(float seconds) { attackReactionWindow.Update(seconds); }

    // The controlled character went back to idle.
    void OnReturnToIdle(bool instantSheathe)
    {
        ++returnToIdleCount;
        lastReturnInstantSheathe = instantSheathe;
    }

    // The party leader was taken over by a control mode: the mode row's byte 22 (non-zero: the
    // mode resets the leader's combat decisions).
    uint8_t controlModeCombatByte = 0;
    void OnControlModeCombatByte(uint8_t value) { controlModeCombatByte = value; }
    // Reasons that hold the controlled character in its player pose (bit 0: its pose request
    // row 1 is asked for).
    uint32_t poseHoldReasons = 0;
    // Positive while interactions are refused after a fall (counted down elsewhere).
    float fallInteractionTimer = 0.0f;

private:
    uint32_t m_recentLogs[kRecentLogCount] = {};
    uint32_t m_recentLogCount = 0;
};

extern PlayerController* g_playerController;

// True for the entity the player controls now.
inline bool IsPlayersCharacter(uint32_t entityId)
{
    return g_playerController != nullptr && g_playerController->IsControlledEntity(entityId);
}
