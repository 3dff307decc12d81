#include "game/services/TargetPointManager.h"

TargetPointManager* g_targetPointManager = nullptr;

TargetPointManager::~TargetPointManager()
{
    g_targetPointManager = nullptr;
}
