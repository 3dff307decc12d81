#include "entity/core/VolumeGroupComponent.h"

#include <algorithm>

#include "entity/core/Entity.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolumeSystem.h"

VolumeGroupComponent::~VolumeGroupComponent()
{
    ReleaseAll();
}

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
    group->AddRef();
    m_groups.push_back(group);
    group->Release();
    return group;
}

bool VolumeGroupComponent::RemoveGroup(TriggerSource* group)
{
    const auto found = std::find(m_groups.begin(), m_groups.end(), group);
    if (group == nullptr || found == m_groups.end()) {
        return false;
    }
    m_groups.erase(found);
    group->Release();
    return true;
}

void VolumeGroupComponent::Shutdown(Entity*)
{
    ReleaseAll();
}

void VolumeGroupComponent::ReleaseAll()
{
    std::vector<TriggerSource*> groups;
    groups.swap(m_groups);
    for (TriggerSource* group : groups) {
        group->Release();
    }
}
