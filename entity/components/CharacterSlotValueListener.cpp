#include "entity/components/CharacterSlotValueListener.h"

#include "entity/components/CharacterComponent.h"

void CharacterSlotValueListener::Keep(TriggerVolume* sensor)
{
    if (sensor == m_set) {
        return;
    }
    if (sensor != nullptr) {
        sensor->AddRef();
    }
    TriggerVolume* old = m_set;
    m_set = sensor;
    if (old != nullptr) {
        old->RemoveListener(this);
        old->Release();
    }
    if (sensor != nullptr) {
        sensor->AddListener(this);
    }
}

void CharacterSlotValueListener::OnEntered(const TriggerEntry& entry)
{
    if (m_owner != nullptr) {
        m_owner->OnValueAdded(entry.parameter1, entry.parameter3);
    }
}

void CharacterSlotValueListener::OnLeft(const TriggerEntry& entry)
{
    if (m_owner != nullptr) {
        m_owner->OnValueRemoved(entry.parameter1, entry.parameter3);
    }
}
