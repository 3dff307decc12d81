#include "entity/core/VolumeGroupComponent.h"

#include "entity/core/Entity.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolumeSystem.h"

VolumeGroupComponent::VolumeGroupComponent() = default;
VolumeGroupComponent::~VolumeGroupComponent() = default;

TriggerSource* VolumeGroupComponent::CreateGroup(uint32_t kindValue, uint32_t value)
{
    if (g_triggerVolumeSystem == nullptr) {
        return nullptr;
    }
    const Entity* entity = GetEntity();
    TriggerEntry entry;
    entry.keyA = g_triggerVolumeSystem->NextSourceId();
    entry.parameter1 = kindValue;
    entry.parameter3 = value;
    entry.keyB = entity != nullptr ? entity->GetId() : 0;
    entry.entityId = entity != nullptr ? entity->layoutId : 0;
    entry.flags = TriggerEntry::kConfirmed | TriggerEntry::kConfirmedBySweep;
    TriggerSource* group = g_triggerVolumeSystem->CreateSource(entry);
    if (group == nullptr) {
        return nullptr;
    }
    m_groups.Append(group);
    group->Release();
    return group;
}

bool VolumeGroupComponent::RemoveGroup(TriggerSource* group)
{
    return m_groups.Remove(group);
}

void VolumeGroupComponent::Shutdown(Entity*)
{
    m_groups.Clear();
}
