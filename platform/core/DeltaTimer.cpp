#include "platform/core/DeltaTimer.h"

#include "platform/core/Clock.h"

void DeltaTimer::Start()
{
    lastStamp = GetClockTime();
    limit = kDefaultLimit;
    timeScale = 1.0;
    rawDelta = 0;
    Update();
}

void DeltaTimer::Update()
{
    const int64_t now = GetClockTime();
    rawDelta = 0;
    if (now > 0) {
        rawDelta = now - lastStamp;
        if (rawDelta < 0)
            rawDelta = 0;
    }
    lastStamp = now;
    delta = rawDelta < limit ? rawDelta : limit;
}

double DeltaTimer::DeltaSeconds() const
{
    return static_cast<double>(delta) * timeScale / static_cast<double>(kClockUnitsPerSecond);
}
