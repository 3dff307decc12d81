#include "nav/AiMovementSystem.h"

AiMovementSystem* g_aiMovementSystem = nullptr;

AiMovementSystem::~AiMovementSystem()
{
    g_aiMovementSystem = nullptr;
}
