#pragma once
// AttachedObjectLinks: what the attached-object component reaches of the components defined above
// the entity core (the character and its body and animation, the sensors): the bone source of
// the entity, the character body's listener list, the character's weight, and the registration
// of volumes whose kinds those components use. Installed once by the subsystem that defines them
// (null: none of them exist, and their rows are skipped). Main thread, except GetBoneSource,
// which placement calls on job workers.
#include <cstdint>

class AttachedCollisionObject;
class AttachedObjectComponent;
class BodyShapeData;
class CharacterAnimationBinding;
class CharacterBodyListener;
class Entity;
class TriggerVolume;
struct BodyShapeRecord;
struct BodyShapeSubEntry;

class AttachedObjectLinks {
public:
    virtual ~AttachedObjectLinks() = default;
    // The entity's own bone source (its animation component's binding), or null.
    virtual CharacterAnimationBinding* GetBoneSource(Entity& entity) = 0;
    // Adds to (or removes from) the entity's character body's listeners; false when the body is
    // missing or already has its ten listeners.
    virtual bool AddBodyListener(Entity& entity, CharacterBodyListener* listener) = 0;
    virtual void RemoveBodyListener(Entity& entity, CharacterBodyListener* listener) = 0;
    // The character component's weight; false without a character component.
    virtual bool GetCharacterWeight(Entity& entity, float* weight) = 0;
    // Registers a volume of a kind a component above the core uses (1, 5, 6, 19, 20, 25 ...);
    // `first` is the record's first sub-entry (type and kind 0 when it has none); `data` holds
    // the record and its other sub-entries.
    virtual void RegisterVolume(AttachedObjectComponent& component, AttachedCollisionObject* volume,
                                const BodyShapeData& data, const BodyShapeRecord& record,
                                const BodyShapeSubEntry& first, int32_t kind, const char* name) = 0;
    // The character id the entity's combat side holds (its character row of data table 26); 0
    // without one.
    virtual uint32_t GetCharacterId(Entity& entity)
    {
        (void)entity;
        return 0;
    }
    // A watching volume (kind 6) of a character became a sensor: the character keeps it as its
    // modifier set and listens to it.
    virtual void KeepSensor(Entity& entity, TriggerVolume* sensor)
    {
        (void)entity;
        (void)sensor;
    }
};

extern AttachedObjectLinks* g_attachedObjectLinks;
