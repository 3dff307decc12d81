#include "world/InteractiveObjectManager.h"

InteractiveObjectManager* g_interactiveObjectManager = nullptr;

InteractiveObjectManager::~InteractiveObjectManager()
{
    g_interactiveObjectManager = nullptr;
}
