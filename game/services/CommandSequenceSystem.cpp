#include "game/services/CommandSequenceSystem.h"

CommandSequenceSystem* g_commandSequenceSystem = nullptr;

CommandSequenceSystem::~CommandSequenceSystem()
{
    g_commandSequenceSystem = nullptr;
}
