#include "host/clock/HostClock.h"

#include <atomic>
#include <ctime>

namespace host {
namespace {

struct MonotonicStart {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    MonotonicStart()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        seconds = now.tv_sec;
        nanoseconds = now.tv_nsec;
    }
};

const MonotonicStart& ProcessStart()
{
    // Taken on first use at the latest; the static initialiser below takes it at load time.
    static const MonotonicStart start;
    return start;
}

[[maybe_unused]] const MonotonicStart& g_startAtLoad = ProcessStart();

std::atomic<bool> g_manualInstalled{false};
std::atomic<int64_t> g_manualCounter{0};

}  // namespace

int64_t CounterUnitsBetween(int64_t startSeconds, int64_t startNanoseconds, int64_t seconds,
                            int64_t nanoseconds)
{
    const int64_t wholeSeconds = seconds - startSeconds;
    const int64_t restNanoseconds = nanoseconds - startNanoseconds;  // may be negative
    return wholeSeconds * kCounterFrequency + restNanoseconds / 100;
}

int64_t ReadCounter()
{
    if (g_manualInstalled.load(std::memory_order_acquire))
        return g_manualCounter.load(std::memory_order_acquire);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const MonotonicStart& start = ProcessStart();
    return CounterUnitsBetween(start.seconds, start.nanoseconds, now.tv_sec, now.tv_nsec);
}

int64_t GetCounterFrequency()
{
    return kCounterFrequency;
}

uint32_t ReadMillisecondTimer()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ReadCounter() / (kCounterFrequency / 1000)));
}

bool BeginTimerPeriod(uint32_t)
{
    return true;
}

void EndTimerPeriod(uint32_t)
{
}

int64_t ReadWallClockSeconds()
{
    const time_t now = time(nullptr);
    return now == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(now);
}

bool ToLocalCalendar(int64_t seconds, CalendarTime* out)
{
    const time_t value = static_cast<time_t>(seconds);
    tm fields{};
    if (out == nullptr || localtime_r(&value, &fields) == nullptr)
        return false;
    out->second = fields.tm_sec;
    out->minute = fields.tm_min;
    out->hour = fields.tm_hour;
    out->dayOfMonth = fields.tm_mday;
    out->month = fields.tm_mon;
    out->yearsSince1900 = fields.tm_year;
    out->weekday = fields.tm_wday;
    out->dayOfYear = fields.tm_yday;
    out->daylightSaving = fields.tm_isdst;
    return true;
}

void InstallManualClock(int64_t counter)
{
    g_manualCounter.store(counter, std::memory_order_release);
    g_manualInstalled.store(true, std::memory_order_release);
}

void SetManualCounter(int64_t counter)
{
    g_manualCounter.store(counter, std::memory_order_release);
}

void AdvanceManualCounter(int64_t delta)
{
    g_manualCounter.fetch_add(delta, std::memory_order_acq_rel);
}

void RemoveManualClock()
{
    g_manualInstalled.store(false, std::memory_order_release);
}

bool IsManualClockInstalled()
{
    return g_manualInstalled.load(std::memory_order_acquire);
}

}  // namespace host
