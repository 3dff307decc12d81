#include "world/PlacedObjectWorldSystemA.h"

PlacedObjectWorldSystemA* g_placedObjectWorldSystemA = nullptr;

PlacedObjectWorldSystemA::~PlacedObjectWorldSystemA()
{
    g_placedObjectWorldSystemA = nullptr;
}
