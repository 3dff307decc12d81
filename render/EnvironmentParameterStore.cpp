#include "render/EnvironmentParameterStore.h"

EnvironmentParameterStore* g_environmentParameterStore = nullptr;

EnvironmentParameterStore::~EnvironmentParameterStore()
{
    g_environmentParameterStore = nullptr;
}
