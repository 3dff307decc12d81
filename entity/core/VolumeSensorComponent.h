#pragma once
// VolumeSensorComponent (component type 16): the trigger volumes of an entity's watching
// collision volumes (volumes of kind 6), each made by the TriggerVolumeSystem and held here by one
// reference in creation order, and a default listener given to every volume made afterwards. It
// can broadcast the sources its volumes currently overlap as game events 304 (entered) or 305
// (left). Its manager requires types 16 and 7 for walking characters and for objects whose row
// asks for them. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/CountedList.h"
#include "entity/core/PooledComponentManager.h"

class AttachedCollisionObject;
class TriggerVolume;
class TriggerVolumeListener;

class VolumeSensorComponent final : public TypedComponent<VolumeSensorComponent> {
public:
    static constexpr uint32_t kEnteredEvent = 304;
    static constexpr uint32_t kLeftEvent = 305;

    VolumeSensorComponent();
    ~VolumeSensorComponent() override;
    VolumeSensorComponent(const VolumeSensorComponent&) = delete;
    VolumeSensorComponent& operator=(const VolumeSensorComponent&) = delete;

    // A new trigger volume of the entity watching `volume`, with the default listener; null when
    // there is no trigger volume system or it has no room (reported there).
    TriggerVolume* CreateSensor(AttachedCollisionObject* volume);
    // One event per entry of every volume's current list, volumes in creation order: the event id
    // (304 entered, 305 otherwise), then parameter 1, key B, parameter 3 and key B again as the
    // four integer parameters and the entry's entity id.
    void BroadcastValues(bool entered) const;
    void Shutdown(Entity* entity) override;

    TriggerVolumeListener* defaultListener = nullptr;
    uint32_t GetSensorCount() const { return m_sensors.Size(); }
    TriggerVolume* GetSensor(uint32_t i) const { return m_sensors.Get(i); }

private:
    CountedList<TriggerVolume> m_sensors;
};

class VolumeSensorComponentManager final : public PooledComponentManager<VolumeSensorComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    // A character whose row's kind (column 1) is not 7 or 8, or, without a character row, an
    // object whose row has byte 40 set, needs volume sensors and attached objects.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
};
