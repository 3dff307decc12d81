#include "world/PlacedObjectEventRelay.h"

PlacedObjectEventRelay* g_placedObjectEventRelay = nullptr;

PlacedObjectEventRelay::~PlacedObjectEventRelay()
{
    g_placedObjectEventRelay = nullptr;
}
