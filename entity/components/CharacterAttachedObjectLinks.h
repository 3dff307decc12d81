#pragma once
// CharacterAttachedObjectLinks: the attached-object component's way to the character components
// (animation binding as bone source, body listeners, weight, hit-volume registration, the
// character's modifier set, the combat component's volumes). One
// process-wide instance, installed with the character component classes.
#include "entity/core/AttachedObjectLinks.h"

class CharacterCombatComponent;

class CharacterAttachedObjectLinks final : public AttachedObjectLinks {
public:
    static CharacterAttachedObjectLinks& Get();

    CharacterAnimationBinding* GetBoneSource(Entity& entity) override;
    bool AddBodyListener(Entity& entity, CharacterBodyListener* listener) override;
    void RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) override;
    bool GetCharacterWeight(Entity& entity, float* weight) override;
    void RegisterVolume(AttachedObjectComponent& component, AttachedCollisionObject* volume,
                        const BodyShapeData& data, const BodyShapeRecord& record, const BodyShapeSubEntry& first,
                        int32_t kind, const char* name) override;
    void KeepSensor(Entity& entity, TriggerVolume* sensor) override;
    uint32_t GetCharacterId(Entity& entity) override;

    // Entry types of the combat component's hurt (kind-8) and secondary (kind-30) parts.
    static constexpr uint32_t kPrimaryPartType = 1;
    static constexpr uint32_t kSecondaryPartType = 6;

private:
    // The kinds whose volumes become parts of the combat component (8, 13, 27 to 30, 33): true
    // when `kind` is one of them, whether or not its list had room.
    static bool RegisterCombatPart(CharacterCombatComponent& combat, AttachedCollisionObject* volume,
                                   const BodyShapeData& data, const BodyShapeRecord& record,
                                   const BodyShapeSubEntry& first, int32_t kind, const char* name);
};
