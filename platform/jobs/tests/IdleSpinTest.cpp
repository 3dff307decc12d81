#include "platform/jobs/IdleSpin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Outcome = IdleSpinBudget::Outcome;

// Replays outcomes and sleeps (a sleep is an outcome-less step with its length) from a fresh
// budget and checks the window after each.
TEST(IdleSpinBudgetTest, WindowFollowsWhatPollingWasWorth) {
    constexpr int64_t kMost = IdleSpinBudget::kMostTicks;
    constexpr int64_t kLeast = IdleSpinBudget::kLeastTicks;
    struct Step {
        bool sleep;
        Outcome outcome;
        int64_t sleptTicks;
        int64_t expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"work keeps the full window", {{false, Outcome::kFoundWork, 0, kMost}, {false, Outcome::kFoundWork, 0, kMost}}},
        {"fruitless polls halve it down to none",
         {{false, Outcome::kFoundNothing, 0, kMost / 2},
          {false, Outcome::kFoundNothing, 0, kMost / 4},
          {false, Outcome::kFoundNothing, 0, kMost / 8},
          {false, Outcome::kFoundNothing, 0, 0},
          {false, Outcome::kFoundNothing, 0, 0}}},
        {"losing the processor stops polling at once", {{false, Outcome::kSwitchedOut, 0, 0}}},
        {"a long sleep leaves no window", {{false, Outcome::kSwitchedOut, 0, 0}, {true, Outcome::kFoundWork, kMost + 1, 0}}},
        {"a short sleep brings polling back and work grows it",
         {{false, Outcome::kSwitchedOut, 0, 0},
          {true, Outcome::kFoundWork, kMost, kLeast},
          {false, Outcome::kFoundWork, 0, 2 * kLeast},
          {true, Outcome::kFoundWork, 1, 4 * kLeast},
          {false, Outcome::kFoundWork, 0, 8 * kLeast},
          {false, Outcome::kFoundWork, 0, kMost}}},
        {"a fruitless poll after regrowth halves again",
         {{false, Outcome::kSwitchedOut, 0, 0}, {true, Outcome::kFoundWork, 0, kLeast}, {false, Outcome::kFoundNothing, 0, 0}}},
    };
    for (const Case& c : cases) {
        IdleSpinBudget budget;
        EXPECT_EQ(budget.GetTicks(), kMost) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.sleep) {
                budget.AfterSleep(step.sleptTicks);
            } else {
                budget.AfterPoll(step.outcome);
            }
            EXPECT_EQ(budget.GetTicks(), step.expected) << c.name << ", step " << i;
        }
    }
}

TEST(AwakeWorkersTest, PollingStopsOnceTheAwakeWorkersOutnumberTheProcessors) {
    AwakeWorkers awake(2);
    EXPECT_EQ(awake.GetLimit(), 2u);
    awake.Add();
    EXPECT_TRUE(awake.MayPoll()) << "one awake worker on two processors";
    awake.Add();
    EXPECT_TRUE(awake.MayPoll()) << "as many awake workers as processors";
    awake.Add();
    EXPECT_FALSE(awake.MayPoll()) << "a third awake worker would take a processor from a busy one";
    EXPECT_EQ(awake.GetCount(), 3u);
    awake.Remove();
    EXPECT_TRUE(awake.MayPoll()) << "a worker went to sleep";

    AwakeWorkers none(0);
    EXPECT_EQ(none.GetLimit(), 1u) << "a lone awake worker may always poll";
    none.Add();
    EXPECT_TRUE(none.MayPoll());
    none.Add();
    EXPECT_FALSE(none.MayPoll());

    EXPECT_GE(AwakeWorkers::Shared().GetLimit(), 1u);
}

}  // namespace
