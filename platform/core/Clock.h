#pragma once
// The program's clock: every time, delta, budget and time-out counts clock units of
// 1/300000 second. GetClockTime reads the platform counter through the PlatformClock's time
// source and converts without overflow; without a clock or source every reading is 0.
//
// StartClock creates the PlatformClock singleton (start-up, main thread); StopClock destroys it
// (shutdown). GetClockTime may be called from any thread: the source does not change while
// the clock exists.
#include "platform/core/Result.h"

#include <cstdint>
#include <memory>

constexpr int64_t kClockUnitsPerSecond = 300000;

// A counter and its frequency. Implementations: HighResolutionTimeSource (the 10 MHz
// counter) and MillisecondTimeSource (the millisecond timer, raising the timer period).
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual int64_t ReadCounter() = 0;
    virtual int64_t GetFrequency() = 0;
};

class HighResolutionTimeSource final : public TimeSource {
public:
    HighResolutionTimeSource();
    int64_t ReadCounter() override;
    int64_t GetFrequency() override { return m_frequency; }

private:
    int64_t m_frequency;
};

class MillisecondTimeSource final : public TimeSource {
public:
    ~MillisecondTimeSource() override;
    int64_t ReadCounter() override;
    int64_t GetFrequency() override { return 1000; }
};

class PlatformClock {
public:
    explicit PlatformClock(std::unique_ptr<TimeSource> source) : m_source(std::move(source)) {}
    TimeSource* Source() const { return m_source.get(); }

private:
    std::unique_ptr<TimeSource> m_source;
};

// Creates the clock with the high-resolution source (the millisecond source when the
// counter has no frequency). Does nothing when the clock exists. 0x96020000 (reported) when
// the clock cannot be allocated.
Result StartClock();
// Creates the clock with the given source (null: a clock that reads 0), for tests and tools.
// Refused with 0x96020000 when a clock exists.
Result StartClockWithSource(std::unique_ptr<TimeSource> source);
// Destroys the clock and its source.
void StopClock();
PlatformClock* GetPlatformClock();

int64_t GetClockTime();

// Converts a counter reading at frequency `frequency` to clock units without overflow.
int64_t CounterToClockUnits(int64_t counter, int64_t frequency);
