#include "ai/AiUpdateScheduler.h"

AiUpdateScheduler* g_aiUpdateScheduler = nullptr;

AiUpdateScheduler::~AiUpdateScheduler()
{
    g_aiUpdateScheduler = nullptr;
}
