#include "entity/components/CharacterAttachedObjectLinks.h"

#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/HitVolumes.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/Entity.h"
#include "physics/AttachedCollisionObject.h"

#include <cstdint>

namespace {

// The sub-entry as the hit-volume description it is laid out as, when all of it lies in the
// resource and is aligned for it; null otherwise.
const HitVolumeDescription* SubEntryDescription(const BodyShapeSubEntry& entry)
{
    if (entry.at == nullptr || entry.room < sizeof(HitVolumeDescription) ||
        reinterpret_cast<uintptr_t>(entry.at) % alignof(HitVolumeDescription) != 0)
        return nullptr;
    return reinterpret_cast<const HitVolumeDescription*>(entry.at);
}

}  // namespace

CharacterAttachedObjectLinks& CharacterAttachedObjectLinks::Get()
{
    static CharacterAttachedObjectLinks links;
    return links;
}

CharacterAnimationBinding* CharacterAttachedObjectLinks::GetBoneSource(Entity& entity)
{
    const AnimationComponent* animation = entity.Get<AnimationComponent>();
    return animation != nullptr ? animation->GetBinding() : nullptr;
}

bool CharacterAttachedObjectLinks::AddBodyListener(Entity& entity, CharacterBodyListener* listener)
{
    CharacterBodyComponent* body = entity.Get<CharacterBodyComponent>();
    if (body == nullptr || body->GetListenerCount() >= CharacterBodyComponent::kMaxListeners)
        return false;
    body->AddListener(listener);
    return true;
}

void CharacterAttachedObjectLinks::RemoveBodyListener(Entity& entity, CharacterBodyListener* listener)
{
    if (CharacterBodyComponent* body = entity.Get<CharacterBodyComponent>())
        body->RemoveListener(listener);
}

bool CharacterAttachedObjectLinks::GetCharacterWeight(Entity& entity, float* weight)
{
    const CharacterComponent* character = entity.Get<CharacterComponent>();
    if (character == nullptr)
        return false;
    *weight = character->GetWeight();
    return true;
}

void CharacterAttachedObjectLinks::RegisterVolume(AttachedObjectComponent& component, AttachedCollisionObject* volume,
                                                  const BodyShapeRecord& record, const BodyShapeSubEntry& first,
                                                  int32_t kind,
                                                  const char* name)
{
    Entity* entity = component.GetEntity();
    CharacterComponent* character = entity != nullptr ? entity->Get<CharacterComponent>() : nullptr;
    const HitVolumeDescription* description = SubEntryDescription(first);
    switch (kind) {
    case 1:
        if (character != nullptr)
            character->RegisterHitVolume(volume, nullptr, name);
        return;
    case 19:
        if (first.type == 3) {
            volume->SetLayerEnabled(0, true);
            if (character != nullptr)
                character->RegisterAnyHitVolume(volume, nullptr, name);
        } else if (first.type == 14) {
            volume->SetLayerEnabled(0, first.ByteAt(16) != 0);
            if (character != nullptr)
                character->RegisterAnyHitVolume(volume, description, name);
            volume->SetValue(first.IntAt(12));
        }
        return;
    case 20: {
        const bool on = first.ByteAt(16) != 0;
        volume->SetLayerEnabled(0, on);
        if (character != nullptr) {
            character->RegisterHitVolume(volume, description, name);
            // Switch 1 of the name's group follows the record: off switches the whole group off.
            if (HitVolumeGroup* group =
                    FindHitVolumeGroup(character->hitVolumeGroups, character->hitVolumeGroupCount, name))
                group->SetMaskBit(on, 1);
        }
        volume->SetValue(first.IntAt(12));
        return;
    }
    case 17:
        // Volumes the combat component reads back through their record.
        if (entity != nullptr && entity->Get<CharacterCombatComponent>() != nullptr)
            volume->SetVolumeKind(17, const_cast<uint8_t*>(record.at));
        return;
    default:
        return;
    }
}

void CharacterAttachedObjectLinks::KeepSensor(Entity& entity, TriggerVolume* sensor)
{
    if (CharacterComponent* character = entity.Get<CharacterComponent>())
        character->slotValueListener.Keep(sensor);
}
