#include "entity/scene/ScriptInstanceTable.h"

void ScriptInstanceTable::SetInstance(const EntityReference& reference, bool active, uint32_t stateFlags)
{
    m_instances[KeyOf(reference)] = Instance{active, stateFlags};
}

void ScriptInstanceTable::RemoveInstance(const EntityReference& reference)
{
    m_instances.erase(KeyOf(reference));
}

bool ScriptInstanceTable::IsReferenceFinished(const EntityReference& reference) const
{
    auto found = m_instances.find(KeyOf(reference));
    return found != m_instances.end() && found->second.active &&
           (found->second.stateFlags & kFinishedFlags) == kFinishedFlags;
}
