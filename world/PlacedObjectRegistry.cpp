#include "world/PlacedObjectRegistry.h"

PlacedObjectRegistry* g_placedObjectRegistry = nullptr;

PlacedObjectRegistry::~PlacedObjectRegistry()
{
    g_placedObjectRegistry = nullptr;
}
