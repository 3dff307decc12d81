#include "story/ScriptStateRegistry.h"

uint64_t ScriptStateRegistry::Register(int32_t kind, int32_t ownerId, int32_t ownerSubId)
{
    auto [it, added] = m_handles.try_emplace({kind, ownerId, ownerSubId}, m_next);
    if (added) {
        ++m_next;
    }
    return it->second;
}

void ScriptStateRegistry::Release(uint64_t handle)
{
    for (auto it = m_handles.begin(); it != m_handles.end(); ++it) {
        if (it->second == handle) {
            m_handles.erase(it);
            return;
        }
    }
}

bool ScriptStateRegistry::IsRegistered(uint64_t handle) const
{
    for (const auto& [key, value] : m_handles) {
        if (value == handle) {
            return true;
        }
    }
    return false;
}
