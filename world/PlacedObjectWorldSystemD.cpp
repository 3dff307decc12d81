#include "world/PlacedObjectWorldSystemD.h"

PlacedObjectWorldSystemD* g_placedObjectWorldSystemD = nullptr;

PlacedObjectWorldSystemD::~PlacedObjectWorldSystemD()
{
    g_placedObjectWorldSystemD = nullptr;
}
