#pragma once
// CharacterAiSide: what the combat component asks of the AI: the AI group of a character, the
// decisions and tasks of its AI combat component, and the reward queries of the query director.
// The AI library lies above this one and installs the one implementation when it registers its
// component classes (SetCharacterAiSide). Without it the steps that need the AI are skipped, as
// for a character without an AI. Main thread.
#include <cstdint>

class Entity;
class TargetPoint;

class CharacterAiSide {
public:
    virtual ~CharacterAiSide() = default;
    // Whether the entity is a member of an AI group; `engaged` (when given) tells whether that
    // group is engaged.
    virtual bool FindGroupOfMember(uint32_t entityId, bool* engaged) const = 0;
    // Engages the entity's group unless it is engaged already (nothing without a group).
    virtual void EngageGroupOf(uint32_t entityId) const = 0;
    // The character's AI combat component decides anew.
    virtual void ResetDecision(Entity& entity) const = 0;
    // Writes the farewell value into the running task of kind 3 (nothing without one).
    virtual void SetFarewell(Entity& entity, uint32_t value) const = 0;
    // The AI combat component's combat state (0 without the component).
    virtual uint32_t GetCombatState(Entity& entity) const = 0;
    // Starts the counter task (row 4 of data table 49) against the target in a task slot.
    virtual void StartCounterTask(Entity& entity, TargetPoint* target) const = 0;
    // Registers a pending reward entry for a defeated character's reward id.
    virtual void RegisterReward(uint32_t rewardId) const = 0;
    // Queues the defeated entity for a drop placement of the reward (kind 1, default positions)
    // and starts the next placement query when the director is idle.
    virtual void QueueDropPlacement(uint32_t entityId, uint32_t rewardId) const = 0;
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetCharacterAiSide(const CharacterAiSide* side);
// The installed implementation, or null.
const CharacterAiSide* GetCharacterAiSide();
