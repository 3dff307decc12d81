#include "story/ScriptSystem.h"

#include <algorithm>

ScriptSystem* g_scriptSystem = nullptr;

ScriptSystem::~ScriptSystem()
{
    g_scriptSystem = nullptr;
}

// The script runtime's own frame work joins these once the runtime exists.
void ScriptSystem::Update(DeltaTimer&) {}
void ScriptSystem::UpdateLate(DeltaTimer&) {}

void ScriptSystem::RemoveListener(ScriptListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
