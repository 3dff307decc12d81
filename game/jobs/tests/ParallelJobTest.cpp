#include "game/jobs/ParallelJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/jobs/JoinJob.h"
#include "game/jobs/tests/GameJobsFixture.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// Sums item indices; counts shares and Finished calls.
struct SumContext : ParallelForContext {
    std::atomic<uint64_t> sum{0};
    std::atomic<int> finished{0};
    void RunItem(uint64_t item) override { sum.fetch_add(item + 1); }
    int32_t Finished(ParallelJob*, uint32_t shareCount, uint32_t) override
    {
        finished.fetch_add(1);
        return static_cast<int32_t>(shareCount);
    }
};

class GameJobs : public GameJobsFixture {
protected:
    static void Tick(DeltaTimer& timer) { timer.Start(); }

    // A table job with a plain-function body and the JoinJob that waits for it.
    static ParallelJob* MakeJoinedJob(uint32_t jobIndex, uint32_t joinIndex, FrameDelegate::PlainFunction function,
                                      JoinJob** join)
    {
        ParallelJob* job = g_jobTable->CreateParallelJob(jobIndex);
        *join = g_jobTable->CreateJoinJob(joinIndex);
        FrameDelegate body;
        body.BindPlain(function);
        if (job == nullptr || *join == nullptr || !job->BindBody(body) || !job->RunAfter(*join)) {
            return nullptr;
        }
        return job;
    }
};

SumContext* g_context = nullptr;

// A body that fans its work out into the job's shares.
void FanOutBody(DeltaTimer&)
{
    ParallelJob* job = g_jobTable->FindJob(GetCurrentJobWorkerIndex());
    ASSERT_NE(job, nullptr);
    static uint64_t items[1];
    job->Cursor().Reset(items, 1000);
    job->Submit(g_context, job->Pool(), job->ShareCount(), 0);
}

std::atomic<int> g_plainRuns{0};
void PlainBody(DeltaTimer&) { g_plainRuns.fetch_add(1); }

// Fans out on odd runs only, over `g_fanOutShares` shares; slow items keep the shares running
// well after the body has returned.
std::atomic<int> g_alternateRuns{0};
uint32_t g_fanOutShares = 0;
void AlternateBody(DeltaTimer&)
{
    if (g_alternateRuns.fetch_add(1) % 2 == 0) {
        return;
    }
    ParallelJob* job = g_jobTable->FindJob(GetCurrentJobWorkerIndex());
    ASSERT_NE(job, nullptr);
    static uint64_t items[1];
    job->Cursor().Reset(items, 200);
    job->Submit(g_context, job->Pool(), g_fanOutShares, 0);
}

struct SlowSumContext : SumContext {
    void RunItem(uint64_t item) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        SumContext::RunItem(item);
    }
};

std::atomic<bool> g_slowBodyDone{false};
void SlowBody(DeltaTimer&)
{
    // Longer than a join spins before it hands itself to the pool and sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    g_slowBodyDone.store(true);
}

TEST_F(GameJobs, CreatedJobsStartDoneAndJoinWithoutBlocking)
{
    ParallelJob* job = g_jobTable->CreateParallelJob(0);
    JoinJob* join = g_jobTable->CreateJoinJob(1);
    ASSERT_NE(job, nullptr);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(job->ShareCount(), 3u);
    EXPECT_TRUE(job->IsDone());
    EXPECT_TRUE(job->RunAfter(join));
    EXPECT_TRUE(join->IsReady());
    DeltaTimer timer;
    timer.Start();
    join->RunFrame(timer);  // nothing pending: runs inline
    EXPECT_TRUE(join->IsDone());
}

TEST_F(GameJobs, BodyWithoutFanOutRunsSharesAndFinishingJobItself)
{
    JoinJob* join = nullptr;
    ParallelJob* job = MakeJoinedJob(0, 1, &PlainBody, &join);
    ASSERT_NE(job, nullptr);
    g_plainRuns = 0;
    DeltaTimer timer;
    for (int frame = 0; frame < 50; ++frame) {
        timer.Start();
        job->SubmitFrame(timer);
        join->RunFrame(timer);
        job->Wait();  // the finishing job marks itself done just after releasing the join
        EXPECT_TRUE(job->FinishingJob()->IsDone());
    }
    EXPECT_EQ(g_plainRuns.load(), 50);
}

TEST_F(GameJobs, TwoSubmitsInOneFrameRunTwice)
{
    ParallelJob* job = g_jobTable->CreateParallelJob(0);
    FrameDelegate body;
    body.BindPlain(&PlainBody);
    job->BindBody(body);
    g_plainRuns = 0;
    DeltaTimer timer;
    timer.Start();
    job->SubmitFrame(timer);
    job->SubmitFrame(timer);  // waits for the first run's finishing job before rearming
    job->Wait();
    EXPECT_EQ(g_plainRuns.load(), 2);
}

TEST_F(GameJobs, FanOutCoversEveryItemAndFinishesOnce)
{
    SumContext context;
    g_context = &context;
    JoinJob* join = nullptr;
    ParallelJob* job = MakeJoinedJob(5, 6, &FanOutBody, &join);
    ASSERT_NE(job, nullptr);
    DeltaTimer timer;
    for (int frame = 1; frame <= 20; ++frame) {
        timer.Start();
        job->SubmitFrame(timer);
        join->RunFrame(timer);  // must not pass before the shares and finishing job are done
        EXPECT_EQ(context.finished.load(), frame);
        EXPECT_EQ(context.sum.load(), static_cast<uint64_t>(frame) * 500500u);
    }
    g_context = nullptr;
}

TEST_F(GameJobs, FinishingJobWaitsForSharesOnlyInFramesThatFanOut)
{
    // Shares are rearmed by the fan-out itself: a frame without one must not leave the finishing
    // job waiting for them, and a frame with one (full or partial) must hold the join until every
    // queued share is done.
    for (uint32_t shares : {3u, 1u}) {
        SlowSumContext context;
        g_context = &context;
        g_fanOutShares = shares;
        g_alternateRuns = 0;
        JoinJob* join = nullptr;
        ParallelJob* job = MakeJoinedJob(5, 6, &AlternateBody, &join);
        ASSERT_NE(job, nullptr);
        DeltaTimer timer;
        for (int frame = 1; frame <= 8; ++frame) {
            timer.Start();
            job->SubmitFrame(timer);
            join->RunFrame(timer);
            EXPECT_EQ(context.finished.load(), frame / 2) << "shares " << shares << ", frame " << frame;
            EXPECT_EQ(context.sum.load(), static_cast<uint64_t>(frame / 2) * 20100u) << "shares " << shares;
        }
        job->Wait();
        g_context = nullptr;
    }
}

TEST_F(GameJobs, JoinOutlastingItsSpinSleepsUntilTheJobIsDone)
{
    JoinJob* join = nullptr;
    ParallelJob* job = MakeJoinedJob(0, 1, &SlowBody, &join);
    ASSERT_NE(job, nullptr);
    DeltaTimer timer;
    for (int frame = 0; frame < 3; ++frame) {
        g_slowBodyDone = false;
        timer.Start();
        job->SubmitFrame(timer);
        join->RunFrame(timer);
        EXPECT_TRUE(g_slowBodyDone.load());
        EXPECT_TRUE(join->IsDone());
    }
}

TEST(JoinJobAlone, JoinThatNoPoolTakesStillWaitsForItsJobs)
{
    // A pool without workers refuses the join; the node must still not pass before the job it
    // waits for has finished on another thread.
    JobWorkerPool emptyPool;
    JoinJob join(&emptyPool);
    std::atomic<bool> ran{false};
    CallbackJob prerequisite(Callable<void()>::FromFunctor([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ran.store(true);
    }));
    ASSERT_TRUE(join.AddPrerequisite(&prerequisite));
    std::thread runner([&prerequisite] { prerequisite.Run(); });
    DeltaTimer timer;
    timer.Start();
    join.RunFrame(timer);
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(join.IsDone());
    runner.join();
}

TEST_F(GameJobs, MainJobRunsLoopSynchronouslyWithTheCallerTakingAShare)
{
    ParallelJob& main = g_jobTable->MainJob();
    EXPECT_TRUE(main.IsCounterMode());
    EXPECT_EQ(main.ShareCount(), 4u);  // three workers and the caller
    EXPECT_EQ(g_jobTable->FindJob(-1), nullptr);
    for (int run = 0; run < 20; ++run) {
        SumContext context;
        static uint64_t items[1];
        main.Cursor().Reset(items, 10000);
        EXPECT_EQ(main.Run(&context, g_jobTable->Pool(), 0), 4);
        EXPECT_EQ(context.sum.load(), 50005000u);
        EXPECT_EQ(context.finished.load(), 1);
    }
}

TEST_F(GameJobs, SkipReleasesWhatWaitsForAnUnsubmittedJob)
{
    ParallelJob* job = g_jobTable->CreateParallelJob(75);
    JoinJob* join = g_jobTable->CreateJoinJob(50);
    job->RunAfter(join);
    EXPECT_FALSE(job->Skip());  // done, not idle: nothing to skip
    job->Rearm();               // rearmed for a submission that never comes
    EXPECT_FALSE(join->IsReady());
    EXPECT_TRUE(job->Skip());
    EXPECT_TRUE(join->IsReady());
    DeltaTimer timer;
    timer.Start();
    join->RunFrame(timer);
    EXPECT_TRUE(join->IsDone());
}

TEST_F(GameJobs, TableEntriesRefuseWhatIsOutOfRange)
{
    EXPECT_EQ(g_jobTable->CreateParallelJob(87), nullptr);
    g_jobTable->CreateJoinJob(3);
    EXPECT_EQ(g_jobTable->GetJob(3), nullptr);
    EXPECT_NE(g_jobTable->GetJoinJob(3), nullptr);
    EXPECT_FALSE(g_jobTable->SetEntry(87, {}));
    EXPECT_EQ(g_jobTable->FindJob(3), nullptr);
    EXPECT_EQ(g_jobTable->FindJob(-2), nullptr);
}

}  // namespace
