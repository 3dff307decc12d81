#include "story/StageSelectSystem.h"

StageSelectSystem* g_stageSelectSystem = nullptr;

StageSelectSystem::~StageSelectSystem()
{
    g_stageSelectSystem = nullptr;
}
