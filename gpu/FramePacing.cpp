#include "gpu/FramePacing.h"

#include "host/thread/HostThread.h"
#include "platform/core/Clock.h"

#include <algorithm>

uint32_t ComputeSyncInterval(bool vsync, RefreshRate rate, uint32_t limitNumerator, uint32_t limitDenominator)
{
    if (!vsync)
        return 0;
    const uint32_t divisor = rate.denominator * limitNumerator;
    if (divisor == 0)
        return 1;
    return std::clamp((rate.numerator * limitDenominator) / divisor, 1u, 4u);
}

namespace {
class PlatformLimiterClock final : public FrameLimiterClock {
public:
    int64_t Now() override { return GetClockTime(); }
    void SleepMilliseconds(uint32_t milliseconds) override { host::SleepMilliseconds(milliseconds); }
    void Yield() override { host::SleepMilliseconds(0); }
};
}  // namespace

FrameLimiterClock& PlatformFrameLimiterClock()
{
    static PlatformLimiterClock clock;
    return clock;
}

int64_t PaceFrame(int64_t lastPaced, uint32_t limitNumerator, uint32_t limitDenominator, FrameLimiterClock& clock)
{
    if (limitNumerator == 0 || limitDenominator == 0)
        return lastPaced;
    const int64_t period = int64_t{limitDenominator} * kClockUnitsPerSecond / limitNumerator;
    int64_t now = 0;
    int64_t remaining = 0;
    do {
        now = clock.Now();
        remaining = lastPaced + period - now;
        const int64_t microseconds = std::max<int64_t>(remaining, 0) * 1000000 / kClockUnitsPerSecond;
        if (microseconds > 1000)
            clock.SleepMilliseconds(static_cast<uint32_t>((microseconds - 1000) / 1000));
        else if (microseconds > 0)
            clock.Yield();
    } while (remaining > 0);
    return now;
}
