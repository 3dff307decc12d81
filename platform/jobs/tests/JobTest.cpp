#include "platform/jobs/Job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobMemory.h"

namespace {

// A job that records the order in which jobs ran and lets a test set its statistics.
struct RecordingJob : Job {
    explicit RecordingJob(std::vector<int>* log = nullptr, int id = 0) : log(log), id(id) {}
    void Run() override {
        if (log != nullptr) {
            log->push_back(id);
        }
        Complete();
    }
    void AddTicks(uint64_t ticks) { AddRunTicks(ticks); }
    std::vector<int>* log;
    int id;
};

// Marks a job queued the way a pool does, without a pool.
void MarkQueued(Job& job) { ASSERT_TRUE(job.MarkQueued()); }

TEST(JobTest, NewJobIsIdleReadyAndCostsOne) {
    RecordingJob job;
    EXPECT_EQ(job.GetState(), kJobIdle);
    EXPECT_TRUE(job.IsReady());
    EXPECT_FALSE(job.IsDone());
    EXPECT_EQ(job.GetWorkerIndex(), -1);
    EXPECT_EQ(job.GetAverageRunTicks(), 1u);
    EXPECT_FALSE(job.IsStealable());
}

TEST(JobTest, DiamondBecomesReadyOnlyAfterBothMiddleJobs) {
    std::vector<int> log;
    RecordingJob top(&log, 0), left(&log, 1), right(&log, 2), bottom(&log, 3);
    ASSERT_TRUE(left.AddPrerequisite(&top));
    ASSERT_TRUE(right.AddPrerequisite(&top));
    ASSERT_TRUE(bottom.AddPrerequisite(&left));
    ASSERT_TRUE(bottom.AddPrerequisite(&right));
    EXPECT_EQ(top.GetDependentCount(), 2u);
    EXPECT_EQ(bottom.GetPendingPrerequisites(), 2u);
    EXPECT_FALSE(left.IsReady());

    top.Run();
    EXPECT_TRUE(left.IsReady());
    EXPECT_TRUE(right.IsReady());
    EXPECT_FALSE(bottom.IsReady());
    left.Run();
    EXPECT_FALSE(bottom.IsReady()) << "one of two prerequisites done must not free the job";
    right.Run();
    EXPECT_TRUE(bottom.IsReady());
    bottom.Run();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(bottom.IsDone());
}

TEST(JobTest, ChainReadiesOneLinkAtATime) {
    constexpr int kLength = 64;
    std::vector<RecordingJob> chain(kLength);
    for (int i = 1; i < kLength; ++i) {
        ASSERT_TRUE(chain[i].AddPrerequisite(&chain[i - 1]));
    }
    for (int i = 0; i < kLength; ++i) {
        ASSERT_TRUE(chain[i].IsReady()) << i;
        if (i + 1 < kLength) {
            EXPECT_FALSE(chain[i + 1].IsReady()) << i;
        }
        chain[i].Run();
    }
    EXPECT_TRUE(chain.back().IsDone());
}

// A link whose second half cannot be recorded is undone: otherwise the prerequisite would hand
// over a dependent that does not count it, and lower that job's pending count below zero.
TEST(JobTest, AHalfAddedPrerequisiteIsUndone) {
    RecordingJob a, b;
    FailNthJobAllocation(2);  // the first node is b's dependent entry, the second a's prerequisite entry
    EXPECT_FALSE(a.AddPrerequisite(&b));
    FailNthJobAllocation(0);
    EXPECT_EQ(a.GetPrerequisiteCount(), 0u);
    EXPECT_EQ(b.GetDependentCount(), 0u);
    EXPECT_EQ(a.GetPendingPrerequisites(), 0u);
    EXPECT_TRUE(a.IsReady());
    // The link works when it can be recorded.
    ASSERT_TRUE(a.AddPrerequisite(&b));
    EXPECT_FALSE(a.IsReady());
    b.Run();
    EXPECT_TRUE(a.IsReady());
    EXPECT_EQ(a.GetPendingPrerequisites(), 0u);
}

TEST(JobTest, AddPrerequisiteRefusals) {
    RecordingJob a, b, queued;
    EXPECT_FALSE(a.AddPrerequisite(nullptr));
    EXPECT_FALSE(a.AddPrerequisite(&a));
    MarkQueued(queued);
    EXPECT_FALSE(a.AddPrerequisite(&queued)) << "a queued prerequisite is refused";
    EXPECT_FALSE(queued.AddPrerequisite(&b)) << "a queued job takes no prerequisite";
    // Refusals change nothing.
    EXPECT_EQ(a.GetPrerequisiteCount(), 0u);
    EXPECT_EQ(a.GetPendingPrerequisites(), 0u);
    EXPECT_EQ(queued.GetDependentCount(), 0u);
    EXPECT_EQ(b.GetDependentCount(), 0u);
    EXPECT_EQ(queued.GetPrerequisiteCount(), 0u);
}

TEST(JobTest, SamePrerequisiteTwiceCountsOnce) {
    RecordingJob a, b;
    EXPECT_TRUE(a.AddPrerequisite(&b));
    EXPECT_TRUE(a.AddPrerequisite(&b));
    EXPECT_EQ(a.GetPendingPrerequisites(), 1u);
    EXPECT_EQ(a.GetPrerequisiteCount(), 1u);
    EXPECT_EQ(b.GetDependentCount(), 1u);
    b.Run();
    EXPECT_TRUE(a.IsReady());
}

TEST(JobTest, DonePrerequisiteLeavesJobReady) {
    RecordingJob a, done;
    done.Run();
    ASSERT_TRUE(done.IsDone());
    EXPECT_TRUE(a.AddPrerequisite(&done));
    EXPECT_EQ(a.GetPendingPrerequisites(), 0u);
    EXPECT_TRUE(a.IsReady());
}

TEST(JobTest, RearmMakesDependentsWaitAgain) {
    RecordingJob a, b;
    ASSERT_TRUE(b.AddPrerequisite(&a));
    a.Run();
    b.Run();
    ASSERT_TRUE(b.IsDone());

    a.Rearm();
    b.Rearm();
    EXPECT_EQ(a.GetState(), kJobIdle);
    EXPECT_FALSE(b.IsReady()) << "after a re-arm of its prerequisite the dependent waits again";
    a.Run();
    EXPECT_TRUE(b.IsReady());
}

// A frame chain re-arms a prerequisite for the next frame while the dependent of this frame may
// still be running. The running dependent must finish without waiting for that new run (it may
// be queued behind the dependent on the same worker), and wait for it only on its own next run.
TEST(JobTest, PrerequisiteRearmedWhileDependentRunsDoesNotHoldItsCompletion) {
    RecordingJob a, b;
    ASSERT_TRUE(b.AddPrerequisite(&a));
    a.Run();
    ASSERT_TRUE(b.IsReady());
    MarkQueued(b);  // b was released and now runs
    a.Rearm();
    EXPECT_FALSE(b.IsReady());

    auto completed = std::async(std::launch::async, [&b] { return b.Complete(); });
    const bool finished = completed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        a.Run();  // let the stuck completion go, so the test ends
    }
    EXPECT_TRUE(finished) << "the dependent's completion waited for its prerequisite's next run";
    EXPECT_EQ(completed.get(), kJobQueued);
    EXPECT_TRUE(b.IsDone());

    // The next run waits for the prerequisite's next run.
    b.Rearm();
    EXPECT_FALSE(b.IsReady());
    if (finished) {
        a.Run();
    }
    EXPECT_TRUE(b.IsReady());
}

TEST(JobTest, RearmOfIdleJobChangesNothing) {
    RecordingJob a, b;
    ASSERT_TRUE(b.AddPrerequisite(&a));
    a.Rearm();
    EXPECT_EQ(b.GetPendingPrerequisites(), 1u);
}

TEST(JobTest, StatisticsResetOnlyAboveTheLimit) {
    struct Case {
        uint64_t ticks;
        bool reset;
    };
    for (const Case c : {Case{0x3fffff, false}, Case{0x400000, true}}) {
        RecordingJob job;
        job.AddTicks(c.ticks);
        job.Run();
        job.Rearm();
        EXPECT_EQ(job.GetRunTicks() == 0, c.reset) << std::hex << c.ticks;
        EXPECT_EQ(job.GetRunCount() == 0, c.reset) << std::hex << c.ticks;
    }
}

TEST(JobTest, AverageRunTicksIsIntegerMeanAndNeverZero) {
    RecordingJob job;
    job.AddTicks(10);
    job.AddTicks(5);
    EXPECT_EQ(job.GetAverageRunTicks(), 7u);
    RecordingJob quick;
    quick.AddTicks(0);
    EXPECT_EQ(quick.GetAverageRunTicks(), 1u) << "a run shorter than a tick still costs its worker";
}

TEST(JobTest, CompleteCallsFunctionSetsEventAndReturnsPreviousState) {
    EventJob job;
    int calls = 0;
    int* counter = &calls;
    job.SetCompletionFunction(Callable<void()>::FromFunctor([counter] { ++*counter; }));
    EXPECT_FALSE(job.GetCompletionEvent()->IsSet());
    MarkQueued(job);
    EXPECT_EQ(job.Complete(), kJobQueued);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(job.GetCompletionEvent()->IsSet());
    job.Rearm();
    EXPECT_FALSE(job.GetCompletionEvent()->IsSet()) << "re-arming resets the completion event";
}

TEST(JobTest, CallableJobsPassTheirValuesAndMeasure) {
    uint64_t seenContext = 0;
    ContextEventJob context;
    uint64_t* seen = &seenContext;
    context.SetFunction(Callable<void(uint64_t*)>::FromFunctor([seen](uint64_t* value) { *seen = *value; }));
    context.SetContext(0x1234567890ull);
    context.Run();
    EXPECT_EQ(seenContext, 0x1234567890ull);
    EXPECT_EQ(context.GetRunCount(), 1u);

    uint32_t seen32 = 0;
    uint64_t seen64 = 0;
    WorkerEventJob worker;
    struct Sink {
        uint32_t* a;
        uint64_t* b;
    } sink{&seen32, &seen64};
    worker.SetFunction(Callable<void(uint32_t*, uint64_t*)>::FromFunctor([sink](uint32_t* a, uint64_t* b) {
        *sink.a = *a;
        *sink.b = *b;
    }));
    worker.SetValues(7, 99);
    worker.Run();
    EXPECT_EQ(seen32, 7u);
    EXPECT_EQ(seen64, 99u);
    EXPECT_TRUE(worker.IsDone());

    // An empty callable still completes the job, without a measured run.
    CallbackJob empty;
    empty.Run();
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.GetRunCount(), 0u);
}

TEST(JobTest, FourValueJobPassesItsValuesInFieldOrder) {
    uint64_t seen[4] = {};
    uint64_t* out = seen;
    FourValueEventJob job;
    job.SetFunction(Callable<void(uint64_t*, uint64_t*, uint64_t*, uint64_t*)>::FromFunctor(
        [out](uint64_t* a, uint64_t* b, uint64_t* c, uint64_t* d) {
            out[0] = *a;
            out[1] = *b;
            out[2] = *c;
            out[3] = *d;
        }));
    job.SetValues(1, 2, 3, 4);
    job.Run();
    EXPECT_EQ(seen[0], 1u);
    EXPECT_EQ(seen[3], 4u);
    EXPECT_TRUE(job.GetCompletionEvent()->IsSet());
    job.Rearm();
    EXPECT_FALSE(job.GetCompletionEvent()->IsSet());
}

TEST(JobTest, DestroyingAPrerequisiteReleasesItsDependents) {
    RecordingJob dependent;
    {
        RecordingJob prerequisite;
        ASSERT_TRUE(dependent.AddPrerequisite(&prerequisite));
        EXPECT_FALSE(dependent.IsReady());
    }
    EXPECT_TRUE(dependent.IsReady());
    EXPECT_EQ(dependent.GetPrerequisiteCount(), 0u);
}

}  // namespace
