#include "ai/AiQueryDirector.h"

AiQueryDirector* g_aiQueryDirector = nullptr;

AiQueryDirector::~AiQueryDirector()
{
    g_aiQueryDirector = nullptr;
}
