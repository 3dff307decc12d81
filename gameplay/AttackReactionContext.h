#pragma once
// What the attack reaction window asks of the game around the player controller: the
// controlled character and its components, the attacker, the combat rules of an attack row and
// the sound director. The game assembly installs one implementation
// (AttackReactionWindow::SetContext); without one no character exists and nothing is recorded.
// Main thread only.
#include <cstdint>

#include "platform/scene/WorldPosition.h"

class AttackReactionContext {
public:
    virtual ~AttackReactionContext() = default;

    // The controlled character's components.
    virtual bool HasAttachmentComponent() = 0;
    virtual bool HasCharacterComponent() = 0;
    // The action kind of the character's current behaviour module; false without one.
    virtual bool GetCurrentModuleActionKind(uint32_t* kind) = 0;
    virtual bool CanStartBattleAction(uint32_t kind) = 0;
    virtual bool PlayerCanUseAction(uint32_t action, uint32_t a, uint32_t b) = 0;
    // The player's current action id, the controller's stored action and its busy byte.
    virtual uint32_t GetPlayerCurrentActionId() = 0;
    virtual uint32_t GetStoredActionId() = 0;
    virtual bool IsControllerBusy() = 0;
    // The character's battle parameters hold the condition.
    virtual bool CharacterHasCondition(uint32_t condition) = 0;

    // The feature's gates.
    virtual uint32_t GetDifficultyLevel() = 0;
    virtual bool HasBlockingFlags() = 0;
    // The stage mode is on and grants the accessory's effect.
    virtual bool StageModeGrantsAccessory(uint32_t itemId) = 0;
    virtual bool IsItemEquipped(uint32_t itemId) = 0;

    // The attack row accepts the controlled character as its target.
    virtual bool AttackRowAcceptsCharacter(uint32_t attackRow) = 0;
    // The attack row's no-reaction byte.
    virtual bool AttackRowHasNoReaction(uint32_t attackRow) = 0;
    virtual bool AttackerExists(uint32_t attacker) = 0;
    // The attacker's attachment component has the character's side value.
    virtual bool IsOnCharactersSide(uint32_t attacker) = 0;
    // The attacker's weapon-state controller is busy while its second query answers false, or
    // the attacker is defeated.
    virtual bool IsAttackerStopping(uint32_t attacker) = 0;
    // The character's combat block.
    virtual bool AcceptsHitKind(uint32_t hitKind, uint32_t attackRow) = 0;
    virtual bool IsAttackRowFree(uint32_t attackRow) = 0;

    // Combat state 3 with its slow-down on the character, its removal, and whether it still runs.
    virtual void ApplyReactionState() = 0;
    virtual void RemoveReactionState() = 0;
    virtual bool IsReactionStateActive() = 0;
    // Sound state request 23.
    virtual void SetSoundState(bool on) = 0;

    virtual uint32_t GetCurrentAbilityAction() = 0;
    virtual bool GetCounterTargetPoint(uint32_t attackRow, uint32_t attacker, uint32_t kind, WorldPosition* out) = 0;
};
