#pragma once
// The current map's surface settings: a per-map override of surface colours and a threshold,
// read from the map's row (data table 11), the map surface table (674) and the surface table
// (82). Read-only table lookups: any thread while the tables stay loaded.
#include <cstdint>

// The colour a surface shows on the current map: the map's override entry for the surface
// (top byte forced to 0xFF) when there is a non-zero one, otherwise `colour`.
uint32_t SurfaceColourForMap(uint32_t surfaceId, uint32_t colour);
// True when the current map has a surface row and `value` is above its threshold.
bool IsAboveMapSurfaceThreshold(float value);
