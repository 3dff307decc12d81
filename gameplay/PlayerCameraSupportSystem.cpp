#include "gameplay/PlayerCameraSupportSystem.h"

PlayerCameraSupportSystem* g_playerCameraSupportSystem = nullptr;

PlayerCameraSupportSystem::~PlayerCameraSupportSystem()
{
    g_playerCameraSupportSystem = nullptr;
}
