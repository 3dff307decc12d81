#include "story/InteractionPointSystem.h"

InteractionPointSystem* g_interactionPointSystem = nullptr;

InteractionPointSystem::~InteractionPointSystem()
{
    g_interactionPointSystem = nullptr;
}
