#include "story/InteractionManager.h"

InteractionManager* g_interactionManager = nullptr;

InteractionManager::~InteractionManager()
{
    g_interactionManager = nullptr;
}
