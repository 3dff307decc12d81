#include "world/WorldSectorGrid.h"

WorldSectorGrid* g_worldSectorGrid = nullptr;

WorldSectorGrid::~WorldSectorGrid()
{
    g_worldSectorGrid = nullptr;
}
