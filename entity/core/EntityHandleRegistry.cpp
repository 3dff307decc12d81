#include "entity/core/EntityHandleRegistry.h"

EntityHandleRegistry* g_entityHandleRegistry = nullptr;

EntityHandleRegistry::~EntityHandleRegistry()
{
    g_entityHandleRegistry = nullptr;
}
