#include "story/ScriptSystem.h"

ScriptSystem* g_scriptSystem = nullptr;

ScriptSystem::~ScriptSystem()
{
    g_scriptSystem = nullptr;
}
