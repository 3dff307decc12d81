#include "ai/AiMoveTaskSystem.h"

AiMoveTaskSystem* g_aiMoveTaskSystem = nullptr;

AiMoveTaskSystem::~AiMoveTaskSystem()
{
    g_aiMoveTaskSystem = nullptr;
}
