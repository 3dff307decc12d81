#pragma once
// CharacterAttachedObjectLinks: the attached-object component's way to the character components
// (animation binding as bone source, body listeners, weight, hit-volume registration, the
// character's modifier set, the combat component's volumes). One
// process-wide instance, installed with the character component classes.
#include "entity/core/AttachedObjectLinks.h"

class CharacterAttachedObjectLinks final : public AttachedObjectLinks {
public:
    static CharacterAttachedObjectLinks& Get();

    CharacterAnimationBinding* GetBoneSource(Entity& entity) override;
    bool AddBodyListener(Entity& entity, CharacterBodyListener* listener) override;
    void RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) override;
    bool GetCharacterWeight(Entity& entity, float* weight) override;
    void RegisterVolume(AttachedObjectComponent& component, AttachedCollisionObject* volume,
                        const BodyShapeRecord& record, const BodyShapeSubEntry& first, int32_t kind,
                        const char* name) override;
    void KeepSensor(Entity& entity, TriggerVolume* sensor) override;
};
