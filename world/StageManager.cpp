#include "world/StageManager.h"

StageManager* g_stageManager = nullptr;

StageManager::~StageManager()
{
    g_stageManager = nullptr;
}
