#include "story/QuestManager.h"

QuestManager* g_questManager = nullptr;

QuestManager::~QuestManager()
{
    g_questManager = nullptr;
}
