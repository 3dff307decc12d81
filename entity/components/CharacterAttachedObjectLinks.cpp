#include "entity/components/CharacterAttachedObjectLinks.h"

#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/HitVolumes.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CollisionPartEntry.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/Entity.h"
#include "entity/core/VolumeTargetPoint.h"
#include "game/services/TargetPoint.h"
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

// The entity's component of T's type when it is of class T: a world built without the class's
// subsystem gives the type a stand-in, which has none of T's fields.
template <class T>
T* ComponentOfClass(Entity* entity)
{
    return entity != nullptr ? dynamic_cast<T*>(entity->GetComponent(g_componentTypeIndex<T>)) : nullptr;
}

// Lists a volume in one of the combat component's part lists: the entry (of `type`) tells the
// body it owns it, and the volume takes `kind` with the entry as its user. Null when the list is
// full: the volume then stays unregistered.
template <uint32_t N>
CollisionPartEntry* AppendPart(CollisionPartList<N>& list, AttachedCollisionObject* volume, const char* name,
                               uint32_t type, int32_t kind, float valueA = 0.0f, float valueB = 0.0f)
{
    CollisionPartEntry* entry = list.Append();
    if (entry == nullptr)
        return nullptr;
    InitPartEntry(*entry, volume, name, valueA, valueB);
    entry->kind = type;
    volume->SetVolumeKind(kind, entry);
    return entry;
}

// A new hurt or secondary part starts shown, unless its record asks for it to wait for its
// name to be switched on.
void PreparePart(CollisionPartEntry& entry, bool shown)
{
    SetHideReason(entry, CollisionPartEntry::kReasonNamedSwitch, !shown);
}

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

bool CharacterAttachedObjectLinks::RegisterCombatPart(CharacterCombatComponent& combat,
                                                      AttachedCollisionObject* volume, const BodyShapeData& data,
                                                      const BodyShapeRecord& record, const BodyShapeSubEntry& first,
                                                      int32_t kind, const char* name)
{
    switch (kind) {
    case 8: {
        // Hurt parts take their values from the record's last type-2 sub-entry.
        const BodyShapeSubEntry values = data.FindLastSubEntry(record, 2);
        CollisionPartEntry* entry =
            AppendPart(combat.primaryParts, volume, name, kPrimaryPartType, kind, values.FloatAt(20), values.FloatAt(12));
        if (entry != nullptr) {
            entry->variant = static_cast<uint32_t>(values.IntAt(16));
            PreparePart(*entry, values.at == nullptr || values.ByteAt(24) != 0);
        }
        return true;
    }
    case kListedTargetVolumeKind: {
        // A point offered to attackers; its values come from the record's last type-5 sub-entry.
        if (combat.GetTargetPointCount() >= CharacterCombatComponent::kMaxTargetPoints)
            return true;
        const BodyShapeSubEntry values = data.FindLastSubEntry(record, 5);
        const bool present = values.at != nullptr;
        TargetPoint* point = CreateVolumeTargetPoint(*volume, name, static_cast<uint32_t>(values.IntAt(12)), kind);
        if (point == nullptr)
            return true;
        if (present && values.ByteAt(16) == 0)
            point->SetStateBits(point->GetState() & ~TargetPoint::kStateUnbound);
        point->SetRadius(present ? values.FloatAt(20) : 0.0f);
        point->SetFlag(0, present ? values.ByteAt(17) != 0 : true);
        combat.AddTargetPoint(point);
        point->Release();
        return true;
    }
    case kBodyTargetVolumeKind:
        // The character's single body point now follows this volume.
        if (TargetPoint* point = CreateVolumeTargetPoint(*volume, nullptr, 0, kind)) {
            combat.SetOwnBodyPoint(point);
            point->Release();
        }
        return true;
    case 13:
        // A stance part: the two angles of its first sub-entry, given in degrees.
        if (CollisionPartEntry* entry = combat.specialParts.Append())
            InitPartEntry(*entry, volume, name, static_cast<float>(first.IntAt(12)) * kDegreesToRadians,
                          static_cast<float>(first.IntAt(16)) * kDegreesToRadians);
        return true;
    case 27:
        if (CollisionPartEntry* entry =
                AppendPart(combat.specialParts, volume, name, CollisionPartEntry::kToggle, kind)) {
            volume->SetLayerEnabled(0, true);
            entry->forced = 1;
        }
        return true;
    case 28:
        if (AppendPart(combat.specialParts, volume, name, CollisionPartEntry::kNamedAlternative, kind) != nullptr)
            volume->SetLayerEnabled(0, record.name == nullptr || record.name[0] == '\0');
        return true;
    case 29:
        AppendPart(combat.specialParts, volume, name, CollisionPartEntry::kStomp, kind);
        return true;
    case 30:
        if (CollisionPartEntry* entry = AppendPart(combat.secondaryParts, volume, name, kSecondaryPartType, kind))
            PreparePart(*entry, true);
        return true;
    case 33:
        AppendPart(combat.aimParts, volume, name, CollisionPartEntry::kAim, kind);
        return true;
    default:
        return false;
    }
}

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
                                                  const BodyShapeData& data, const BodyShapeRecord& record,
                                                  const BodyShapeSubEntry& first, int32_t kind, const char* name)
{
    Entity* entity = component.GetEntity();
    CharacterComponent* character = entity != nullptr ? entity->Get<CharacterComponent>() : nullptr;
    CharacterCombatComponent* combat = ComponentOfClass<CharacterCombatComponent>(entity);
    if (combat != nullptr && RegisterCombatPart(*combat, volume, data, record, first, kind, name))
        return;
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
    case 25:
        if (character != nullptr) {
            const bool capsule = record.shape.kind == BodyShapeBlock::kCapsule;
            character->KeepBodyVolume(volume, record.shape.a, capsule ? record.shape.b : 0.0f);
            // Bodies of characters without a combat side switch layer 13 with the entity.
            BodyLayerSwitchComponent* layers = ComponentOfClass<BodyLayerSwitchComponent>(entity);
            if (combat == nullptr && layers != nullptr)
                layers->AddBody(volume);
        }
        return;
    case 17:
        // Volumes the combat component reads back through their record.
        if (entity != nullptr && entity->Get<CharacterCombatComponent>() != nullptr)
            volume->SetVolumeKind(17, const_cast<uint8_t*>(record.at));
        return;
    default:
        return;
    }
}

uint32_t CharacterAttachedObjectLinks::GetCharacterId(Entity& entity)
{
    const CharacterCombatComponent* combat = entity.Get<CharacterCombatComponent>();
    return combat != nullptr ? combat->definitionId : 0;
}

void CharacterAttachedObjectLinks::KeepSensor(Entity& entity, TriggerVolume* sensor)
{
    if (CharacterComponent* character = entity.Get<CharacterComponent>())
        character->slotValueListener.Keep(sensor);
}
