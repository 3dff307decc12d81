#include "ai/EqsSystem.h"

EqsSystem* g_eqsSystem = nullptr;

EqsSystem::~EqsSystem()
{
    g_eqsSystem = nullptr;
}

void EqsSystem::PollQueries()
{
    for (EqsQueryInstance* query : queries) {
        if (query->state == EqsQueryInstance::kPolling) {
            query->Poll();
        }
    }
    ++frameCounter;
}
