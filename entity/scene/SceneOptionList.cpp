#include "entity/scene/SceneOptionList.h"

#include "story/SceneScript.h"

SceneOptionList* SceneOptionList::Get()
{
    return g_scriptSystem != nullptr ? dynamic_cast<SceneOptionList*>(g_scriptSystem->GetSceneOptionList()) : nullptr;
}

int32_t SceneOptionList::Find(int32_t kind, int32_t id) const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].scriptKind == kind && m_entries[i].scriptId == id) {
            return int32_t(i);
        }
    }
    return -1;
}

void SceneOptionList::Update(const SceneOptionEntry& entry)
{
    if (!enabled) {
        return;
    }
    const int32_t found = Find(entry.scriptKind, entry.scriptId);
    if (entry.on != 0) {
        if (found < 0 && m_count < kCapacity) {
            m_entries[m_count++] = entry;
        }
        return;
    }
    if (found < 0) {
        return;
    }
    const SceneOptionEntry& held = m_entries[found];
    SceneScript* script = g_scriptSystem != nullptr ? g_scriptSystem->FindScript(held.scriptKind, held.scriptId) : nullptr;
    // The withdrawn entry's own pairs decide (the entry passed in only names the script).
    if (script == nullptr) {
        resultFirst = 1;
        resultSecond = 0;
    } else if (script->AnswerSceneQuery()) {
        resultFirst = held.b1;
        resultSecond = held.a1;
    } else {
        resultFirst = held.b2;
        resultSecond = held.a2;
    }
    changed = 1;
    for (uint32_t i = uint32_t(found) + 1; i < m_count; ++i) {
        m_entries[i - 1] = m_entries[i];
    }
    --m_count;
}
