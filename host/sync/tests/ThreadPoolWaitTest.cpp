#include "host/sync/ThreadPoolWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using host::Event;
using host::ThreadPoolWait;

namespace {

struct WaitRecord {
    std::atomic<int> calls{0};
    std::atomic<int> timeouts{0};
    Event* rearmOn = nullptr;
    int rearmTimes = 0;
    Event done{true, false};
};

void RecordCall(void* context, ThreadPoolWait* wait, bool timedOut)
{
    auto* record = static_cast<WaitRecord*>(context);
    const int n = ++record->calls;
    if (timedOut) ++record->timeouts;
    if (record->rearmOn && n <= record->rearmTimes) wait->Set(record->rearmOn);
    record->done.Set();
}

bool WaitUntil(const std::atomic<int>& value, int expected)
{
    for (int i = 0; i < 2000 && value.load() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return value.load() >= expected;
}

}  // namespace

TEST(ThreadPoolWaitTest, RunsOnceWhenTheEventIsSetThenStaysDisarmed)
{
    WaitRecord record;
    Event event(false, false);
    ThreadPoolWait wait(RecordCall, &record);
    wait.Set(&event);
    EXPECT_TRUE(wait.IsArmed());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(record.calls.load(), 0) << "nothing runs before the event is set";
    event.Set();
    ASSERT_TRUE(WaitUntil(record.calls, 1));
    wait.WaitForCallbacks(false);
    EXPECT_FALSE(wait.IsArmed()) << "arming is one-shot";
    event.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(record.calls.load(), 1);
    EXPECT_EQ(record.timeouts.load(), 0);
}

TEST(ThreadPoolWaitTest, TheCallbackMayArmItAgain)
{
    WaitRecord record;
    Event event(false, false);
    record.rearmOn = &event;
    record.rearmTimes = 2;
    ThreadPoolWait wait(RecordCall, &record);
    wait.Set(&event);
    for (int i = 1; i <= 3; ++i) {
        event.Set();
        ASSERT_TRUE(WaitUntil(record.calls, i)) << "round " << i;
    }
    wait.WaitForCallbacks(false);
    EXPECT_EQ(record.calls.load(), 3);
    EXPECT_FALSE(wait.IsArmed()) << "the third call did not arm again";
}

TEST(ThreadPoolWaitTest, TimeOutRunsTheCallbackWithTheFlag)
{
    WaitRecord record;
    Event event(false, false);
    ThreadPoolWait wait(RecordCall, &record);
    wait.Set(&event, 10);
    ASSERT_TRUE(WaitUntil(record.calls, 1));
    EXPECT_EQ(record.timeouts.load(), 1);
}

TEST(ThreadPoolWaitTest, CancelledWaitNeverRuns)
{
    WaitRecord record;
    Event event(false, false);
    ThreadPoolWait wait(RecordCall, &record);
    wait.Set(&event);
    wait.WaitForCallbacks(true);
    EXPECT_FALSE(wait.IsArmed());
    event.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(record.calls.load(), 0);
    EXPECT_TRUE(event.IsSet()) << "a cancelled wait leaves the event's signal for others";
}

TEST(ThreadPoolWaitTest, WaitForCallbacksWaitsForARunningCallback)
{
    struct Slow {
        std::atomic<bool> entered{false};
        std::atomic<bool> finished{false};
    } slow;
    Event event(false, false);
    ThreadPoolWait wait(
        [](void* context, ThreadPoolWait*, bool) {
            auto* s = static_cast<Slow*>(context);
            s->entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s->finished = true;
        },
        &slow);
    wait.Set(&event);
    event.Set();
    while (!slow.entered.load()) std::this_thread::yield();
    wait.WaitForCallbacks(true);
    EXPECT_TRUE(slow.finished.load());
}
