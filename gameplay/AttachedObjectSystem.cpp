#include "gameplay/AttachedObjectSystem.h"

AttachedObjectSystem* g_attachedObjectSystem = nullptr;

AttachedObjectSystem::~AttachedObjectSystem()
{
    g_attachedObjectSystem = nullptr;
}
