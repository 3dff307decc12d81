#pragma once
// The machine's clocks as the system expects them: a high-resolution counter running at
// 10 MHz from process start, a millisecond timer, the timer-period switch and the local
// calendar. Backed by CLOCK_MONOTONIC and localtime_r.
//
// Tests may install a manual clock: while it is installed, the counter and the millisecond
// timer read the manual value (in counter units) instead of the machine's clock.
// All functions are thread-safe.
#include <cstdint>

namespace host {

constexpr int64_t kCounterFrequency = 10'000'000;

// Counter units (100 ns) since process start.
int64_t ReadCounter();
// Counts per second of ReadCounter; always kCounterFrequency.
int64_t GetCounterFrequency();
// Milliseconds since process start; wraps after about 49 days as a 32-bit timer does.
uint32_t ReadMillisecondTimer();

// The timer period has no meaning here: both calls succeed and do nothing.
bool BeginTimerPeriod(uint32_t milliseconds);
void EndTimerPeriod(uint32_t milliseconds);

// Seconds since 1970 (UTC); 0 when the system clock cannot be read.
int64_t ReadWallClockSeconds();

// The C library's broken-down local time.
struct CalendarTime {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;           // 0 to 11
    int32_t yearsSince1900;
    int32_t weekday;         // 0 = Sunday
    int32_t dayOfYear;       // 0 to 365
    int32_t daylightSaving;  // > 0 in effect, 0 not, < 0 unknown
};
// Fills `out` with the local calendar time of `seconds`; false when the time cannot be converted.
bool ToLocalCalendar(int64_t seconds, CalendarTime* out);

// Converts a monotonic reading (seconds, nanoseconds) taken after `start` into counter units
// since `start`. Exposed for tests of the conversion.
int64_t CounterUnitsBetween(int64_t startSeconds, int64_t startNanoseconds, int64_t seconds,
                            int64_t nanoseconds);

// Manual clock for tests.
void InstallManualClock(int64_t counter);
void SetManualCounter(int64_t counter);
void AdvanceManualCounter(int64_t delta);
void RemoveManualClock();
bool IsManualClockInstalled();

}  // namespace host
