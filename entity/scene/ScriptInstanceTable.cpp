#include "entity/scene/ScriptInstanceTable.h"

void ScriptInstanceTable::SetInstance(const EntityReference& reference, bool active, uint32_t stateFlags)
{
    m_instances.Set(KeyOf(reference), Instance{active, stateFlags});
}

void ScriptInstanceTable::RemoveInstance(const EntityReference& reference)
{
    m_instances.Erase(KeyOf(reference));
}

bool ScriptInstanceTable::IsReferenceFinished(const EntityReference& reference) const
{
    const Instance* found = m_instances.Find(KeyOf(reference));
    return found != nullptr && found->active && (found->stateFlags & kFinishedFlags) == kFinishedFlags;
}

bool ScriptInstanceTable::FindInstance(const EntityReference& reference, uint32_t* stateFlags) const
{
    const Instance* found = m_instances.Find(KeyOf(reference));
    if (found == nullptr) {
        return false;
    }
    *stateFlags = found->stateFlags;
    return true;
}
