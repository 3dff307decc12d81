#include "ai/AiGroupRegistry.h"

AiGroupRegistry* g_aiGroupRegistry = nullptr;

AiGroupRegistry::~AiGroupRegistry()
{
    g_aiGroupRegistry = nullptr;
}
