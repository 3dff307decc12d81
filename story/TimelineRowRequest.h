#pragma once
// TimelineRowRequest: a request to apply a row of data table 665 (the timeline requests) to the
// running timelines of a character, with the mode number the caller applies it under.
#include <cstdint>

struct TimelineRowRequest {
    uint32_t rowId = 0;
    int32_t mode = 0;
};
