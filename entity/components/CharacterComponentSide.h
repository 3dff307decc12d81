#pragma once
// The character components' side of the combat, status and object components (CharacterSide):
// what those ask of an entity's character component and body. Installed by
// RegisterCharacterComponentClasses. Main thread.
#include "entity/character/CharacterSide.h"

class CharacterComponentSide final : public CharacterSide {
public:
    void PublishBattleParameters(Entity& entity, BattleParameters* parameters) const override;
    void SetHitVolumeFlag(Entity& entity, bool on, uint32_t bit) const override;
    void ResetForRevival(Entity& entity) const override;
    void SetModeValue(Entity& entity, int32_t value, bool quiet) const override;
    void SetControlFlag(Entity& entity, uint32_t bit, bool on) const override;
    uint32_t GetGroundContactCount(Entity& entity) const override;
    bool CanPerformInChain(Entity& entity, uint32_t kind) const override;
    bool IsFalling(Entity& entity) const override;
    bool HasControlModeRow(Entity& entity) const override;
    void SetInBattle(Entity& entity, bool on) const override;
    void OnBattleLeft(Entity& entity) const override;
    void OnBattleDrawn(Entity& entity) const override;
    CharacterSlotBlock* GetSlotBlock(Entity& entity) const override;
    uint64_t GetControlFlags(Entity& entity) const override;
    bool IsReadyForCommand(Entity& entity, bool flagOnly) const override;
    bool CanPerformKind12(Entity& entity) const override;
    bool GetHeightAboveGroundProbe(Entity& entity, float* height) const override;

    // The one instance the registration installs.
    static const CharacterComponentSide& Get();
};
