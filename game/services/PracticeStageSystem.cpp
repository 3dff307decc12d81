#include "game/services/PracticeStageSystem.h"

PracticeStageSystem* g_practiceStageSystem = nullptr;

PracticeStageSystem::~PracticeStageSystem()
{
    g_practiceStageSystem = nullptr;
}
