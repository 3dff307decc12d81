#include "story/QuestManager.h"

QuestManager* g_questManager = nullptr;

QuestManager::~QuestManager()
{
    g_questManager = nullptr;
}

bool QuestManager::IsCompleteOrPast(int32_t questId, int32_t step) const
{
    auto it = m_progress.find(questId);
    return it != m_progress.end() && (it->second.complete || it->second.step > step);
}

bool QuestManager::IsAtStep(int32_t questId, int32_t step) const
{
    auto it = m_progress.find(questId);
    return it != m_progress.end() && !it->second.complete && it->second.step == step;
}
