#include "world/StreamingLodSystem.h"

StreamingLodSystem* g_streamingLodSystem = nullptr;

StreamingLodSystem::~StreamingLodSystem()
{
    g_streamingLodSystem = nullptr;
}
