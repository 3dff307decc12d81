#pragma once
// Frame pacing: the sync interval a present waits for, and the CPU frame limiter that holds the
// frame rate to the active limit when presents alone would not. Times are clock units of the
// platform clock (1/300000 s). Pure functions over the clock they are given; any thread.
#include "gpu/GpuDisplayModes.h"

#include <cstdint>

// The sync interval of a present: 0 without vsync; otherwise the number of refreshes of `rate`
// that one frame at the limit num/den lasts, rounded down and held to 1..4 (1 without a limit).
// Products and quotient in 32-bit unsigned arithmetic, as the hardware's rates are small.
uint32_t ComputeSyncInterval(bool vsync, RefreshRate rate, uint32_t limitNumerator, uint32_t limitDenominator);

// The clock and sleeps the limiter uses; tests give a fake that records the sleeps.
class FrameLimiterClock {
public:
    virtual ~FrameLimiterClock() = default;
    virtual int64_t Now() = 0;  // clock units
    virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
    virtual void Yield() = 0;
};
// The platform clock with real sleeps.
FrameLimiterClock& PlatformFrameLimiterClock();

// Waits until one period of the limit num/den has passed since `lastPaced`: sleeps all but the
// last millisecond, yields for the rest. Returns the new time of the last paced frame. A limit
// with a zero part does not wait and returns `lastPaced`.
int64_t PaceFrame(int64_t lastPaced, uint32_t limitNumerator, uint32_t limitDenominator, FrameLimiterClock& clock);
