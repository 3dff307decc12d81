#include "story/StageModeSystem.h"

StageModeSystem* g_stageModeSystem = nullptr;

StageModeSystem::~StageModeSystem()
{
    g_stageModeSystem = nullptr;
}
