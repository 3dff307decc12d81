#pragma once
// The AI's side of the combat component (CharacterAiSide): AI groups, the AI combat
// component's decisions and tasks, and the query director's rewards. Installed by
// RegisterAiComponentClasses. Main thread.
#include "entity/character/CharacterAiSide.h"

class AiCharacterSide final : public CharacterAiSide {
public:
    bool FindGroupOfMember(uint32_t entityId, bool* engaged) const override;
    void EngageGroupOf(uint32_t entityId) const override;
    void ResetDecision(Entity& entity) const override;
    void SetFarewell(Entity& entity, uint32_t value) const override;
    uint32_t GetCombatState(Entity& entity) const override;
    void StartCounterTask(Entity& entity, TargetPoint* target) const override;
    void RegisterReward(uint32_t rewardId) const override;
    void QueueDropPlacement(uint32_t entityId, uint32_t rewardId) const override;

    // The one instance the registration installs.
    static const AiCharacterSide& Get();
};
