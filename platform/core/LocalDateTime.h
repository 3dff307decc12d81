#pragma once
// The wall-clock date and time for names and displays.
#include <cstdint>

struct LocalDateTime {
    int64_t secondsSince1970 = 0;
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t dayOfMonth = 0;
    int32_t month = 0;  // 0 to 11
    int32_t yearsSince1900 = 0;
    int32_t weekday = 0;
    int32_t dayOfYear = 0;
    int32_t daylightSaving = 0;
    int32_t reserved[3] = {};

    // Zeroes `out`, stores the current time and, when that is not 0, its local calendar fields.
    static void Now(LocalDateTime* out);
    // As Now for a given time (tests, file names of known times).
    static void FromSeconds(LocalDateTime* out, int64_t secondsSince1970);
};
