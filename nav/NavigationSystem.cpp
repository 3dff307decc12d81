#include "nav/NavigationSystem.h"

NavigationSystem* g_navigationSystem = nullptr;

NavigationSystem::~NavigationSystem()
{
    g_navigationSystem = nullptr;
}
