#include "entity/core/VolumeSensorComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "physics/TriggerVolume.h"
#include "physics/TriggerVolumeSystem.h"
#include "story/EventBus.h"

VolumeSensorComponent::VolumeSensorComponent() = default;
VolumeSensorComponent::~VolumeSensorComponent() = default;

TriggerVolume* VolumeSensorComponent::CreateSensor(AttachedCollisionObject* volume)
{
    if (g_triggerVolumeSystem == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    const uint32_t id = g_triggerVolumeSystem->NextVolumeId();
    TriggerVolume* sensor = g_triggerVolumeSystem->CreateVolume(id, entity != nullptr ? entity->GetId() : 0);
    if (sensor == nullptr) {
        return nullptr;
    }
    sensor->SetWatchedObject(volume);
    if (defaultListener != nullptr) {
        sensor->AddListener(defaultListener);
    }
    m_sensors.Append(sensor);
    sensor->Release();
    return sensor;
}

void VolumeSensorComponent::BroadcastValues(bool entered) const
{
    if (g_eventBus == nullptr) {
        return;
    }
    for (const TriggerVolume* sensor : m_sensors) {
        const TriggerEntryList& entries = sensor->GetCurrentEntries();
        for (uint32_t i = 0; i < entries.count; ++i) {
            const TriggerEntry& entry = entries.entries[i];
            GameEvent event;
            event.Add(GameEvent::kKindEventId, entered ? kEnteredEvent : kLeftEvent);
            event.Add(GameEvent::kKindFirstParam, entry.parameter1);
            event.Add(GameEvent::kKindFirstParam + 1, entry.keyB);
            event.Add(GameEvent::kKindFirstParam + 2, entry.parameter3);
            event.Add(GameEvent::kKindFirstParam + 3, entry.keyB);
            event.Add(GameEvent::kKindEntityId, entry.entityId);
            g_eventBus->Broadcast(event);
        }
    }
}

void VolumeSensorComponent::Shutdown(Entity*)
{
    m_sensors.Clear();
}

void VolumeSensorComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo&, const OriginRows& rows)
{
    constexpr uint32_t kCharacterKindColumn = 1;
    constexpr uint32_t kObjectSensorByte = 40;
    const DataRow* character = rows.Get(kRowTable26);
    bool required = false;
    if (character != nullptr && character->GetData() != nullptr) {
        const uint32_t kind = RowWord(character, kCharacterKindColumn);
        required = kind != 7 && kind != 8;
    } else {
        required = RowByte(rows.Get(kRowTable37), kObjectSensorByte) != 0;
    }
    if (required) {
        mask.Set(g_componentTypeIndex<VolumeSensorComponent>);
        mask.Set(g_componentTypeIndex<AttachedObjectComponent>);
    }
}
