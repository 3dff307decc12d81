#pragma once
// The world-map location rows (data table 230) as the field map sees them: each row names an
// arrival object, a placed object of the map the location belongs to. Main thread only.
#include <cstdint>

#include "platform/core/Vector3.h"

struct DataRow;

// The location id of the row whose arrival object stands nearest (horizontally) to `position`.
// Rows of another map than `mapId` (0: any map), rows excluded from availability and rows whose
// arrival object is not placed are passed over; 0 when no row is left.
int32_t NearestLocationRow(const Vector3& position, uint64_t mapId);

// The map row (data table 277) of the map id and sub-id; null when absent.
const DataRow* FindMapLocationRow(uint32_t mapId, uint32_t subId);
