#include "platform/jobs/TimedCallbackJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

struct Calls {
    std::atomic<int> count{0};
    void* arguments = nullptr;
    uint32_t value = 0;
};

void Record(void* userData, void* arguments, uint32_t value)
{
    auto* calls = static_cast<Calls*>(userData);
    calls->arguments = arguments;
    calls->value = value;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    calls->count.fetch_add(1);
}

TEST(TimedCallbackJobTest, RunPassesItsArgumentsCountsAndCompletes) {
    Calls calls;
    int block = 0;
    TimedCallbackJob job;
    job.SetCallback(&Record, &calls, &block, 77);
    ASSERT_TRUE(job.MarkQueued());
    job.Run();
    EXPECT_EQ(calls.count.load(), 1);
    EXPECT_EQ(calls.arguments, &block);
    EXPECT_EQ(calls.value, 77u);
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(job.GetRunCount(), 1u);
    EXPECT_GT(job.GetRunTicks(), 0u) << "2 ms of callback counted";

    TimedCallbackJob empty;  // no callback: completes without counting
    ASSERT_TRUE(empty.MarkQueued());
    empty.Run();
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.GetRunCount(), 0u);

    TimedCallbackJob noUserData;  // a callback without its user data is not called either
    noUserData.SetCallback(&Record, nullptr, &block, 5);
    ASSERT_TRUE(noUserData.MarkQueued());
    noUserData.Run();
    EXPECT_TRUE(noUserData.IsDone());
    EXPECT_EQ(noUserData.GetRunCount(), 0u);
    EXPECT_EQ(calls.count.load(), 1);
}

// A member-style function bound through its block: the block starts with the function.
struct BoundBlock {
    TimedJobCallback function;
    int payload;
};

struct BoundTarget {
    int calls = 0;
    int payloadSeen = 0;
    uint32_t valueSeen = 0;
    void* blockSeen = nullptr;

    static void Handle(void* userData, void* block, uint32_t value)
    {
        auto* self = static_cast<BoundTarget*>(userData);
        self->calls += 1;
        self->payloadSeen = static_cast<BoundBlock*>(block)->payload;
        self->valueSeen = value;
        self->blockSeen = block;
    }
};

TEST(TimedCallbackJobTest, InvokeBoundFunctionRunsTheFunctionHeldInTheBlock) {
    BoundTarget target;
    BoundBlock block{&BoundTarget::Handle, 41};
    TimedCallbackJob job;
    job.SetCallback(&InvokeBoundFunction, &target, &block, 9);
    ASSERT_TRUE(job.MarkQueued());
    job.Run();
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(job.GetRunCount(), 1u);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.payloadSeen, 41);
    EXPECT_EQ(target.valueSeen, 9u);
    EXPECT_EQ(target.blockSeen, &block) << "the same block pointer is passed on";

    BoundBlock emptyBlock{nullptr, 0};  // nothing bound: nothing is called
    InvokeBoundFunction(&target, &emptyBlock, 1);
    InvokeBoundFunction(&target, nullptr, 1);
    EXPECT_EQ(target.calls, 1);
}

TEST(TimedEventCallbackJobTest, DestructionWaitsForTheRunningJob) {
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
    Calls calls;
    {
        TimedEventCallbackJob job;
        job.SetCallback(&Record, &calls, nullptr, 3);
        ASSERT_TRUE(pool.Push(&job));
        // Leaving the scope waits on the completion event: the run is over afterwards.
    }
    EXPECT_EQ(calls.count.load(), 1);

    TimedEventCallbackJob again;
    again.SetCallback(&Record, &calls, nullptr, 4);
    for (int round = 0; round < 3; ++round) {
        again.Rearm();
        ASSERT_TRUE(pool.Push(&again));
        again.Wait();
        EXPECT_TRUE(again.IsDone());
    }
    EXPECT_EQ(calls.count.load(), 4);
    EXPECT_EQ(again.GetRunCount(), 3u);
    pool.Stop();
}

}  // namespace
