#include "ai/EqsSystem.h"

EqsSystem* g_eqsSystem = nullptr;

EqsSystem::~EqsSystem()
{
    g_eqsSystem = nullptr;
}
