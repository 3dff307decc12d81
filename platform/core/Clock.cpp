#include "platform/core/Clock.h"

#include "host/clock/HostClock.h"

#include <atomic>
#include <new>

namespace {
std::atomic<PlatformClock*> g_platformClock{nullptr};
}

HighResolutionTimeSource::HighResolutionTimeSource() : m_frequency(host::GetCounterFrequency())
{
}

int64_t HighResolutionTimeSource::ReadCounter()
{
    return host::ReadCounter();
}

MillisecondTimeSource::~MillisecondTimeSource()
{
    host::EndTimerPeriod(1);
}

int64_t MillisecondTimeSource::ReadCounter()
{
    return host::ReadMillisecondTimer();
}

int64_t CounterToClockUnits(int64_t counter, int64_t frequency)
{
    // K is the largest count with K x 300000 not above 2^63 - 1; counters below it (the
    // normal case) give exactly counter x 300000 / frequency.
    constexpr int64_t K = 30744573456182;
    constexpr int64_t kUnitsPerK = 9223372036854600000;  // K x 300000
    if (frequency <= 0)
        return 0;
    const int64_t q = counter / K;
    const int64_t whole = q >= 1 ? q * (kUnitsPerK / frequency) : 0;
    return whole + (counter - q * K) * kClockUnitsPerSecond / frequency;
}

Result StartClockWithSource(std::unique_ptr<TimeSource> source)
{
    if (g_platformClock.load(std::memory_order_acquire) != nullptr)
        return ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
    PlatformClock* clock = new (std::nothrow) PlatformClock(std::move(source));
    if (clock == nullptr)
        return ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
    g_platformClock.store(clock, std::memory_order_release);
    return kResultOk;
}

Result StartClock()
{
    if (g_platformClock.load(std::memory_order_acquire) != nullptr)
        return kResultOk;
    std::unique_ptr<TimeSource> source;
    if (host::GetCounterFrequency() > 0) {
        source.reset(new (std::nothrow) HighResolutionTimeSource());
    } else {
        host::BeginTimerPeriod(1);
        source.reset(new (std::nothrow) MillisecondTimeSource());
    }
    // A source that cannot be allocated leaves a clock that reads 0.
    return StartClockWithSource(std::move(source));
}

void StopClock()
{
    delete g_platformClock.exchange(nullptr, std::memory_order_acq_rel);
}

PlatformClock* GetPlatformClock()
{
    return g_platformClock.load(std::memory_order_acquire);
}

int64_t GetClockTime()
{
    const PlatformClock* clock = g_platformClock.load(std::memory_order_acquire);
    TimeSource* source = clock != nullptr ? clock->Source() : nullptr;
    if (source == nullptr)
        return 0;
    return CounterToClockUnits(source->ReadCounter(), source->GetFrequency());
}
