#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "story/PlayStatistics.h"

namespace {

// A millisecond source the test sets by hand.
class SetTime final : public TimeSource {
public:
    int64_t ReadCounter() override { return milliseconds; }
    int64_t GetFrequency() override { return 1000; }
    int64_t milliseconds = 0;
};

class StanceChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        StopClock();
        auto source = std::make_unique<SetTime>();
        time = source.get();
        ASSERT_EQ(StartClockWithSource(std::move(source)), kResultOk);
    }
    void TearDown() override { StopClock(); }

    // A chain step at the time (milliseconds); the three counters after it.
    struct Counters {
        int32_t steps, longest, chained;
    };
    Counters StepAt(int64_t milliseconds, bool chain = true)
    {
        time->milliseconds = milliseconds;
        statistics.RecordCounterChain(chain);
        return Counters{statistics.GetCounter(PlayStatistics::kChainStepCounter),
                        statistics.GetCounter(PlayStatistics::kLongestChainCounter),
                        statistics.GetCounter(PlayStatistics::kChainedStepCounter)};
    }

    SetTime* time = nullptr;
    PlayStatistics statistics;
};

TEST_F(StanceChain, StepsWithinThreeSecondsChainAndTheLongestChainIsKept)
{
    struct Case {
        int64_t at;
        bool chain;
        int32_t steps, longest, chained;
        uint32_t length;
    };
    const Case cases[] = {
        {1000, true, 1, 1, 0, 1},
        {3999, true, 2, 2, 1, 2},   // 2.999 s later: the window is open
        {6999, true, 3, 2, 1, 1},   // exactly 3 s later: closed, a new chain
        {7500, false, 4, 2, 1, 1},  // a step without the chain flag only counts the step
        {8000, true, 5, 2, 2, 2},   // the window of the step at 6.999 s is still open
        {9000, true, 6, 3, 3, 3},
        {20000, true, 7, 3, 3, 1},
    };
    for (const Case& c : cases) {
        const Counters counters = StepAt(c.at, c.chain);
        EXPECT_EQ(counters.steps, c.steps) << "at " << c.at;
        EXPECT_EQ(counters.longest, c.longest) << "at " << c.at;
        EXPECT_EQ(counters.chained, c.chained) << "at " << c.at;
        EXPECT_EQ(statistics.GetChainLength(), c.length) << "at " << c.at;
    }
}

TEST_F(StanceChain, NothingIsCountedWhileCountingIsNotAllowed)
{
    statistics.SetCountingAllowed(false);
    const Counters counters = StepAt(1000);
    EXPECT_EQ(counters.steps, 0);
    EXPECT_EQ(counters.longest, 0);
    EXPECT_EQ(counters.chained, 0);
}

}  // namespace
