#include "ai/EqsSlotRegistry.h"

EqsSlotRegistry* g_eqsSlotRegistry = nullptr;

EqsSlotRegistry::~EqsSlotRegistry()
{
    g_eqsSlotRegistry = nullptr;
}
