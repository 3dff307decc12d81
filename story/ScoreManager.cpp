#include "story/ScoreManager.h"

ScoreManager* g_scoreManager = nullptr;

ScoreManager::~ScoreManager()
{
    g_scoreManager = nullptr;
}
