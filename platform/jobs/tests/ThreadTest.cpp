#include "platform/jobs/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host/thread/HostThread.h"
#include "platform/jobs/ProcessorSets.h"

namespace {

// Spins until asked to stop; counts its runs.
class LoopThread : public Thread {
public:
    void Run() override
    {
        ++runs;
        threadAffinity = host::GetCurrentThreadAffinity();
        while (!IsStopRequested())
            host::SleepMilliseconds(1);
    }
    std::atomic<int> runs{0};
    std::atomic<uint64_t> threadAffinity{0};
};

class OneShot : public Thread {
public:
    void Run() override { ran = true; }
    std::atomic<bool> ran{false};
};

}  // namespace

TEST(ThreadTest, StartTwiceIsRefusedAndStopIsCooperative)
{
    LoopThread t;
    EXPECT_FALSE(t.IsStarted());
    ASSERT_TRUE(t.Start(host::kThreadPriorityNormal, 0, 0));
    EXPECT_NE(t.GetId(), 0u);
    host::NativeThread* handle = t.GetHandle();
    EXPECT_FALSE(t.Start(host::kThreadPriorityNormal, 0, 0));
    EXPECT_EQ(t.GetHandle(), handle) << "no second thread";
    EXPECT_FALSE(t.WaitFinished(20)) << "runs until asked to stop";
    t.RequestStop();
    EXPECT_TRUE(t.WaitFinished(5000));
    EXPECT_EQ(t.runs.load(), 1);
}

TEST(ThreadTest, DefaultStackIs256KiB)
{
    OneShot t;
    ASSERT_TRUE(t.Start(host::kThreadPriorityLowest, 0, 0));
    EXPECT_EQ(host::GetThreadStackSize(t.GetHandle()), kDefaultThreadStackSize);
    EXPECT_TRUE(t.WaitFinished(5000));
    EXPECT_TRUE(t.ran.load());
}

TEST(ThreadTest, AffinityFollowsTheProcessorSets)
{
    const ProcessorSetMasks saved = GetProcessorSets();
    const uint64_t process = host::GetProcessAffinityMask();
    const uint64_t lowest = process & (~process + 1);

    // No sets detected: a mask leaves the affinity as the system set it.
    SetProcessorSets({});
    {
        LoopThread t;
        ASSERT_TRUE(t.Start(host::kThreadPriorityNormal, lowest, 0));
        EXPECT_EQ(GetThreadGroupAffinityMask(t.GetHandle()), process);
        t.RequestStop();
        t.WaitFinished(5000);
    }
    // With the sets known, the mask is applied; mask 0 leaves it unchanged.
    SetProcessorSets({process, lowest, 0});
    {
        LoopThread t;
        ASSERT_TRUE(t.Start(host::kThreadPriorityNormal, lowest, 0));
        EXPECT_EQ(GetThreadGroupAffinityMask(t.GetHandle()), lowest);
        t.SetAffinity(~0ull, kProcessorSetEfficiency);  // empty set: nothing changes
        EXPECT_EQ(GetThreadGroupAffinityMask(t.GetHandle()), lowest);
        t.SetAffinity(~0ull, kProcessorSetAll);
        EXPECT_EQ(GetThreadGroupAffinityMask(t.GetHandle()), process);
        t.RequestStop();
        t.WaitFinished(5000);
    }
    {
        LoopThread t;
        ASSERT_TRUE(t.Start(host::kThreadPriorityNormal, 0, 0));
        EXPECT_EQ(GetThreadGroupAffinityMask(t.GetHandle()), process);
        t.RequestStop();
        t.WaitFinished(5000);
    }
    EXPECT_EQ(GetThreadGroupAffinityMask(nullptr), 0u);
    SetProcessorSets(saved);
}
