#include "ui/GameMapDisplaySystem.h"

GameMapDisplaySystem* g_gameMapDisplaySystem = nullptr;

GameMapDisplaySystem::~GameMapDisplaySystem()
{
    g_gameMapDisplaySystem = nullptr;
}
