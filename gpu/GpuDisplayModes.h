#pragma once
// Refresh rates and frame-rate limits as rationals (numerator, denominator), the way the
// display modes give them. Pure functions; any thread.
#include <cstdint>
#include <vector>

struct RefreshRate {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    bool operator==(const RefreshRate&) const = default;
};

// The desktop's rate from its reported whole hertz: raised to at least 29, and the NTSC form
// (x 1000/1001, as 2997/100 steps) for 29, 59, 119 ...
RefreshRate DesktopRefreshRateFromHertz(uint32_t hertz);
// The primary display's rate; also the device's default frame rate.
RefreshRate GetDesktopRefreshRate();
// The frame-rate limits that divide a refresh rate evenly while staying above 29 per second:
// n/d, n/2d, n/3d ...
void GetFrameRateChoices(std::vector<RefreshRate>& choices, RefreshRate rate);
