#include "story/QuestObjectiveSystem.h"

QuestObjectiveSystem* g_questObjectiveSystem = nullptr;

QuestObjectiveSystem::~QuestObjectiveSystem()
{
    g_questObjectiveSystem = nullptr;
}
