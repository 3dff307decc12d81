#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "host/sync/Event.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/IdleSpin.h"
#include "platform/jobs/JobDistributor.h"
#include "platform/jobs/JobWorker.h"
#include "platform/jobs/WakeEventSet.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

namespace {

using namespace std::chrono_literals;

// A job that records where it ran and can be held at a gate until the test opens it.
struct ProbeJob : Job {
    void Run() override {
        ranOn.store(GetCurrentJobWorkerIndex());
        if (gate != nullptr) {
            gate->Wait(5000);
        }
        // A prerequisite hands its dependents over before it flags itself done, so "ran" is
        // what a dependent can rely on.
        for (ProbeJob* before : mustBeDone) {
            if (before->runs.load() == 0) {
                orderBroken.store(true);
            }
        }
        runs.fetch_add(1);
        Complete();
    }
    host::Event* gate = nullptr;
    std::vector<ProbeJob*> mustBeDone;
    std::atomic<int32_t> ranOn{-2};
    std::atomic<int> runs{0};
    std::atomic<bool> orderBroken{false};
};

// Waits (bounded) until the condition holds.
template <class F>
bool WaitFor(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class PoolFixture : public ::testing::Test {
protected:
    void StartPool(uint32_t workers, bool stealing = false) {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, workers, 0));
        if (stealing) {
            pool.EnableWorkStealing();
        }
    }
    void TearDown() override { pool.Stop(); }
    JobWorkerPool pool;
};

TEST(JobWorkerCountTest, RequestedCountsCapsAndProcessorDefaults) {
    struct Case {
        uint32_t requested, cap, logical, expected;
    };
    const Case cases[] = {
        {0, 16, 16, 14}, {0, 0, 2, 1}, {0, 0, 1, 1}, {0, 0, 3, 1}, {8, 0, 64, 8}, {40, 0, 64, 32}, {0, 0, 64, 32}, {5, 4, 16, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeJobWorkerCount(c.requested, c.cap, c.logical), c.expected)
            << c.requested << " " << c.cap << " " << c.logical;
    }
}

// Workers that are never started: their queues and loads are enough for the distributor.
TEST(JobDistributorTest, ThievesTakeFromTheMostLoadedWorkerThatHasAStealableJob) {
    WakeEventSet events;
    ASSERT_TRUE(events.Create(3));
    JobWorker a(0, &events), b(1, &events), c(2, &events);
    JobWorker* workers[] = {&a, &b, &c};
    JobDistributor distributor;
    distributor.Attach(nullptr, workers, 3);
    EXPECT_EQ(distributor.TakeStealable(), nullptr);

    ProbeJob fixed1, fixed2, fixed3, light, heavy1, heavy2;
    light.SetStealable(true);
    heavy2.SetStealable(true);
    bool sleeping = false;
    for (Job* job : {&fixed1, &fixed2, &fixed3}) {
        ASSERT_TRUE(job->MarkQueued());
        ASSERT_TRUE(a.Enqueue(job, &sleeping));  // the most loaded, but nothing to steal
    }
    ASSERT_TRUE(light.MarkQueued());
    ASSERT_TRUE(b.Enqueue(&light, &sleeping));
    ASSERT_TRUE(heavy1.MarkQueued());
    ASSERT_TRUE(heavy2.MarkQueued());
    ASSERT_TRUE(c.Enqueue(&heavy1, &sleeping));
    ASSERT_TRUE(c.Enqueue(&heavy2, &sleeping));

    EXPECT_EQ(distributor.LeastLoaded(), 1u);
    EXPECT_EQ(distributor.MostLoaded(), 0);
    EXPECT_EQ(distributor.TakeStealable(), &heavy2) << "first stealable job of the most loaded candidate";
    EXPECT_EQ(c.GetLoad(), 1u);
    EXPECT_EQ(distributor.TakeStealable(), &light) << "the only worker left with a stealable job";
    EXPECT_EQ(distributor.TakeStealable(), nullptr);
    EXPECT_EQ(a.GetReadyCount(), 3u);
}

TEST_F(PoolFixture, StartRunsEveryWorkerAndStopDrainsQueuedJobs) {
    StartPool(3);
    EXPECT_EQ(pool.GetWorkerCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(pool.GetWorker(i), nullptr);
        EXPECT_EQ(pool.GetWorker(i)->GetJobsRun(), 1u) << "each worker ran its start-up job";
    }
    EXPECT_EQ(pool.GetWorker(3), nullptr);

    // Queued without waking: Stop must still run them before the threads end.
    std::vector<std::unique_ptr<ProbeJob>> jobs;
    for (int i = 0; i < 50; ++i) {
        jobs.push_back(std::make_unique<ProbeJob>());
        ASSERT_TRUE(pool.QueueToWorker(static_cast<uint32_t>(i % 3), jobs.back().get()));
    }
    pool.Stop();
    EXPECT_EQ(pool.GetWorkerCount(), 0u);
    for (auto& job : jobs) {
        EXPECT_TRUE(job->IsDone());
    }
}

TEST(JobWorkerPoolLifetimeTest, DestroyingARunningPoolStopsItAfterItsQueuedJobs) {
    ProbeJob job;
    {
        JobWorkerPool pool;
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        ASSERT_TRUE(pool.QueueToWorker(1, &job));
    }
    EXPECT_TRUE(job.IsDone());
}

TEST_F(PoolFixture, PushRefusesJobsThatAreNotIdle) {
    StartPool(2);
    ProbeJob done;
    ASSERT_TRUE(pool.Push(&done));
    done.WaitUntilDone();
    EXPECT_FALSE(pool.Push(&done)) << "a done job is refused";
    EXPECT_FALSE(pool.PushToWorker(0, &done));

    host::Event gate(true, false);
    ProbeJob running;
    running.gate = &gate;
    ASSERT_TRUE(pool.Push(&running));
    EXPECT_FALSE(pool.Push(&running)) << "a queued or running job is refused";
    EXPECT_FALSE(pool.Queue(&running));
    gate.Set();
    running.WaitUntilDone();
    EXPECT_EQ(running.runs.load(), 1);

    ProbeJob idle;
    EXPECT_FALSE(pool.PushToWorker(7, &idle)) << "no such worker";
    EXPECT_EQ(idle.GetState(), kJobIdle);
}

TEST_F(PoolFixture, DependentWaitsForItsSecondPrerequisiteOnItsOwnWorker) {
    StartPool(2);
    host::Event firstGate(true, false), secondGate(true, false);
    ProbeJob first, second, dependent;
    first.gate = &firstGate;
    second.gate = &secondGate;
    ASSERT_TRUE(dependent.AddPrerequisite(&first));
    ASSERT_TRUE(dependent.AddPrerequisite(&second));
    dependent.mustBeDone = {&first, &second};

    ASSERT_TRUE(pool.PushToWorker(1, &dependent));
    ASSERT_TRUE(pool.PushToWorker(0, &first));
    ASSERT_TRUE(pool.PushToWorker(0, &second));
    EXPECT_EQ(pool.GetWorker(1)->GetWaitingCount(), 1u);
    EXPECT_EQ(pool.GetWorker(1)->GetLoad(), 1u) << "a waiting job counts in its worker's load";

    firstGate.Set();
    ASSERT_TRUE(WaitFor([&] { return first.IsDone(); }));
    EXPECT_EQ(pool.GetWorker(1)->GetWaitingCount(), 1u) << "one of two prerequisites must not free it";
    EXPECT_EQ(dependent.runs.load(), 0);

    secondGate.Set();
    dependent.WaitUntilDone();
    EXPECT_EQ(dependent.ranOn.load(), 1);
    EXPECT_FALSE(dependent.orderBroken.load());
    EXPECT_EQ(pool.GetWorker(1)->GetWaitingCount(), 0u);
    EXPECT_TRUE(WaitFor([&] { return pool.GetWorker(1)->GetLoad() == 0; })) << "its cost leaves with it";
}

// A dependent queued while its last prerequisite completes on another worker: whichever side
// finds it ready takes it, so it runs exactly once, after the prerequisite, and leaves neither a
// waiting job nor load behind.
TEST_F(PoolFixture, DependentQueuedWhileItsPrerequisiteCompletesRunsOnce) {
    StartPool(3);
    for (int round = 0; round < 2000; ++round) {
        ProbeJob prerequisite, dependent;
        ASSERT_TRUE(dependent.AddPrerequisite(&prerequisite));
        dependent.mustBeDone = {&prerequisite};
        dependent.SetStealable(round % 2 == 0);
        ASSERT_TRUE(pool.PushToWorker(0, &prerequisite));
        ASSERT_TRUE(pool.PushToWorker(1 + round % 2, &dependent));
        ASSERT_TRUE(WaitFor([&] { return dependent.IsDone(); })) << "lost in round " << round;
        ASSERT_EQ(dependent.runs.load(), 1) << "round " << round;
        ASSERT_FALSE(dependent.orderBroken.load()) << "round " << round;
    }
    pool.WaitIdle();
    for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
        EXPECT_EQ(pool.GetWorker(i)->GetWaitingCount(), 0u) << "worker " << i;
        EXPECT_EQ(pool.GetWorker(i)->GetLoad(), 0u) << "worker " << i;
    }
}

// The frame loop's pattern: while this frame's dependent runs, the next frame re-arms its
// prerequisite and queues it, here on the same (only) worker, behind the running dependent. The
// dependent must complete without that new run, or the worker waits on a job queued behind it.
TEST_F(PoolFixture, PrerequisiteRearmedAndQueuedBehindItsRunningDependentDoesNotDeadlock) {
    StartPool(1);
    host::Event gate(true, false);
    ProbeJob prerequisite, dependent;
    ASSERT_TRUE(dependent.AddPrerequisite(&prerequisite));
    ASSERT_TRUE(pool.Push(&prerequisite));
    ASSERT_TRUE(WaitFor([&] { return prerequisite.IsDone(); }));
    dependent.gate = &gate;
    ASSERT_TRUE(pool.Push(&dependent));
    ASSERT_TRUE(WaitFor([&] { return dependent.ranOn.load() == 0; }));

    prerequisite.Rearm();
    prerequisite.SetStealable(true);
    ASSERT_TRUE(pool.Push(&prerequisite));
    gate.Set();
    const bool finished = WaitFor([&] { return dependent.IsDone() && prerequisite.IsDone(); });
    if (!finished && prerequisite.TryClaim()) {
        prerequisite.Run();  // free the stuck worker so that the test can end
    }
    EXPECT_TRUE(finished) << "the worker waited for a job queued behind it";
    EXPECT_EQ(prerequisite.runs.load(), 2);
    EXPECT_EQ(dependent.runs.load(), 1);
}

// Every way of handing a job to a pool, for the cases that must refuse it or take it.
struct QueueCall {
    const char* name;
    bool (*call)(JobWorkerPool&, Job*);
};
const QueueCall kQueueCalls[] = {
    {"Push", [](JobWorkerPool& pool, Job* job) { return pool.Push(job); }},
    {"Queue", [](JobWorkerPool& pool, Job* job) { return pool.Queue(job); }},
    {"PushToWorker 0", [](JobWorkerPool& pool, Job* job) { return pool.PushToWorker(0, job); }},
    {"QueueToWorker 0", [](JobWorkerPool& pool, Job* job) { return pool.QueueToWorker(0, job); }},
    {"QueueToWorker beyond the workers", [](JobWorkerPool& pool, Job* job) { return pool.QueueToWorker(99, job); }},
};

TEST(JobWorkerPoolLifetimeTest, APoolWithoutWorkersRefusesJobsAndLeavesThemIdle) {
    JobWorkerPool neverStarted;
    JobWorkerPool stopped;
    ASSERT_TRUE(stopped.Start(host::kThreadPriorityNormal, 2, 0));
    stopped.Stop();
    for (JobWorkerPool* pool : {&neverStarted, &stopped}) {
        for (const QueueCall& queue : kQueueCalls) {
            ProbeJob job;
            EXPECT_FALSE(queue.call(*pool, &job)) << queue.name;
            // A refused job must stay idle: claimed, it could never be pushed again.
            EXPECT_EQ(job.GetState(), kJobIdle) << queue.name;
            EXPECT_EQ(job.GetWorkerIndex(), -1) << queue.name;
            EXPECT_EQ(job.GetScheduler(), nullptr) << queue.name;
        }
    }
}

TEST_F(PoolFixture, EveryWayOfQueueingRunsTheJobOnceOnAWorker) {
    StartPool(2);
    for (const QueueCall& queue : kQueueCalls) {
        ProbeJob job;
        ASSERT_TRUE(queue.call(pool, &job)) << queue.name;
        // The Queue forms do not wake the worker.
        pool.WakeAll();
        ASSERT_TRUE(WaitFor([&] { return job.IsDone(); })) << queue.name;
        EXPECT_EQ(job.runs.load(), 1) << queue.name;
        EXPECT_GE(job.ranOn.load(), 0) << queue.name;
        EXPECT_LT(job.ranOn.load(), 2) << queue.name;
    }
}

TEST_F(PoolFixture, PushPicksTheIdleWorkerOverABusyOne) {
    StartPool(2);
    host::Event gate(true, false);
    ProbeJob busy;
    busy.gate = &gate;
    ASSERT_TRUE(pool.PushToWorker(0, &busy));
    ASSERT_TRUE(WaitFor([&] { return busy.ranOn.load() == 0; }));
    for (int i = 0; i < 10; ++i) {
        // A worker's load still counts its last job until it looks for the next one.
        ASSERT_TRUE(WaitFor([&] { return pool.GetWorker(1)->GetLoad() == 0; }));
        ProbeJob job;
        ASSERT_TRUE(pool.Push(&job));
        job.WaitUntilDone();
        EXPECT_EQ(job.ranOn.load(), 1) << "round " << i;
    }
    gate.Set();
    busy.WaitUntilDone();
}

TEST_F(PoolFixture, WaitIdleReturnsWithEveryQueueEmptyAndEveryWorkerAsleep) {
    StartPool(4);
    std::vector<std::unique_ptr<CallbackJob>> jobs;
    std::atomic<int> count{0};
    std::atomic<int>* counter = &count;
    for (int i = 0; i < 500; ++i) {
        jobs.push_back(std::make_unique<CallbackJob>(Callable<void()>::FromFunctor([counter] { counter->fetch_add(1); })));
        ASSERT_TRUE(pool.Push(jobs.back().get()));
    }
    pool.WaitIdle();
    EXPECT_EQ(count.load(), 500);
    for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
        EXPECT_EQ(pool.GetWorker(i)->GetReadyCount(), 0u) << "worker " << i;
        EXPECT_EQ(pool.GetWorker(i)->GetWaitingCount(), 0u) << "worker " << i;
        // A wake-up asked for while the worker was already awake can bring it round once more
        // after WaitIdle saw it asleep; with nothing queued it goes back to sleep.
        EXPECT_TRUE(WaitFor([&] { return pool.GetWorker(i)->IsIdle(); })) << "worker " << i;
    }
}

// The program's count of awake workers, which decides whether an idle worker may poll, counts a
// worker while it runs or polls and not while it sleeps, and a stopped pool's workers not at all.
TEST_F(PoolFixture, WorkersCountAsAwakeOnlyWhileTheyRunOrPoll) {
    AwakeWorkers& awake = AwakeWorkers::Shared();
    const uint32_t before = awake.GetCount();
    StartPool(2);
    pool.WaitIdle();
    EXPECT_TRUE(WaitFor([&] { return awake.GetCount() == before; })) << "both workers asleep";

    host::Event gate(true, false);
    ProbeJob held;
    held.gate = &gate;
    ASSERT_TRUE(pool.PushToWorker(0, &held));
    ASSERT_TRUE(WaitFor([&] { return held.ranOn.load() == 0; }));
    EXPECT_GE(awake.GetCount(), before + 1) << "the worker running the held job";
    EXPECT_LE(awake.GetCount(), before + 2);
    gate.Set();
    held.WaitUntilDone();
    pool.WaitIdle();
    EXPECT_TRUE(WaitFor([&] { return awake.GetCount() == before; })) << "asleep again";

    // Woken once more, then stopped.
    held.Rearm();
    ASSERT_TRUE(pool.PushToWorker(1, &held));
    held.WaitUntilDone();
    pool.Stop();
    EXPECT_EQ(awake.GetCount(), before) << "workers that ended are counted out";
}

// A job its waiter frees as soon as it is done is never touched again by the worker that ran
// it. The worker's after-run hook holds the worker back until the job has been freed, so a later
// touch is a use after free that ASan reports at once.
TEST_F(PoolFixture, AJobFreedByItsWaiterIsNotTouchedByItsWorker) {
    StartPool(1);
    static std::atomic<int> freed{0};
    struct HoldUntilFreed {
        void operator()(uint32_t, Job*) const {
            const int target = freed.load() + 1;
            for (int i = 0; i < 2000 && freed.load() < target; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    };
    pool.SetRunHooks({}, Callable<void(uint32_t, Job*)>::FromFunctor(HoldUntilFreed{}));
    for (int i = 0; i < 3; ++i) {
        auto* job = new ProbeJob();
        ASSERT_TRUE(pool.Push(job));
        job->WaitUntilDone();
        EXPECT_EQ(job->runs.load(), 1);
        delete job;
        freed.fetch_add(1);
    }
    pool.WaitIdle();
    pool.SetRunHooks({}, {});
}

TEST_F(PoolFixture, ScopedJobWaitsForItselfWhenDestroyed) {
    StartPool(1);
    std::atomic<bool> finished{false};
    std::atomic<bool>* flag = &finished;
    {
        ScopedJob job(Callable<void()>::FromFunctor([flag] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            flag->store(true);
        }));
        ASSERT_TRUE(pool.Push(&job));
    }
    EXPECT_TRUE(finished.load()) << "the destructor returned only after the run";
}

TEST_F(PoolFixture, LongChainPushedInReverseRunsInOrder) {
    StartPool(4, true);
    constexpr int kLength = 1000;
    std::vector<ProbeJob> chain(kLength);
    for (int i = 1; i < kLength; ++i) {
        ASSERT_TRUE(chain[i].AddPrerequisite(&chain[i - 1]));
        chain[i].mustBeDone = {&chain[i - 1]};
        chain[i].SetStealable(i % 2 == 0);
    }
    for (int i = kLength - 1; i >= 0; --i) {
        ASSERT_TRUE(pool.Push(&chain[i]));
    }
    chain.back().WaitUntilDone();
    for (auto& job : chain) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_FALSE(job.orderBroken.load());
    }
}

TEST_F(PoolFixture, HelpingThreadRunsStealableJobsAndTryClaimTakesOne) {
    StartPool(1);
    host::Event gate(true, false);
    ProbeJob blocker;
    blocker.gate = &gate;
    ASSERT_TRUE(pool.PushToWorker(0, &blocker));
    ASSERT_TRUE(WaitFor([&] { return blocker.ranOn.load() == 0; }));

    ProbeJob claimed, helped, notStealable;
    claimed.SetStealable(true);
    helped.SetStealable(true);
    ASSERT_TRUE(pool.PushToWorker(0, &claimed));
    ASSERT_TRUE(pool.PushToWorker(0, &helped));
    ASSERT_TRUE(pool.PushToWorker(0, &notStealable));
    EXPECT_FALSE(notStealable.TryClaim());
    ASSERT_TRUE(claimed.TryClaim());
    EXPECT_FALSE(claimed.TryClaim()) << "a job is claimed once";
    claimed.Run();
    EXPECT_EQ(claimed.ranOn.load(), -1) << "the claiming thread runs it";

    ProbeJob* helpedPtr = &helped;
    const bool answer = pool.HelpThenCall(Callable<bool()>::FromFunctor([helpedPtr] { return helpedPtr->IsDone(); }));
    EXPECT_TRUE(answer) << "helping ran the stealable job on this thread";
    EXPECT_EQ(helped.ranOn.load(), -1);
    EXPECT_EQ(notStealable.runs.load(), 0);
    gate.Set();
    pool.HelpThenWait(&notStealable);
    EXPECT_EQ(notStealable.ranOn.load(), 0);
}

// A job that would otherwise wait behind a long-running one is taken by a helping thread, even
// when it is the only job queued there.
TEST_F(PoolFixture, LoneStealableJobBehindALongJobIsTakenByAHelper) {
    StartPool(1);
    host::Event gate(true, false);
    ProbeJob blocker, lone;
    blocker.gate = &gate;
    lone.SetStealable(true);
    ASSERT_TRUE(pool.PushToWorker(0, &blocker));
    ASSERT_TRUE(WaitFor([&] { return blocker.ranOn.load() == 0; }));
    ASSERT_TRUE(pool.PushToWorker(0, &lone));
    ProbeJob* lonePtr = &lone;
    EXPECT_FALSE(pool.RunWhile(Callable<bool()>::FromFunctor([lonePtr] { return !lonePtr->IsDone(); }), false));
    EXPECT_EQ(lone.ranOn.load(), -1) << "the helping thread ran it";
    gate.Set();
    blocker.WaitUntilDone();
}

TEST_F(PoolFixture, StealableDependentRunsNextOnTheWorkerThatReleasedIt) {
    StartPool(2);
    host::Event gate(true, false);
    ProbeJob first, stealable, fixed;
    first.gate = &gate;
    stealable.SetStealable(true);
    ASSERT_TRUE(stealable.AddPrerequisite(&first));
    ASSERT_TRUE(fixed.AddPrerequisite(&first));
    stealable.mustBeDone = {&first};
    fixed.mustBeDone = {&first};

    ASSERT_TRUE(pool.PushToWorker(1, &stealable));
    ASSERT_TRUE(pool.PushToWorker(1, &fixed));
    ASSERT_TRUE(pool.PushToWorker(0, &first));
    EXPECT_EQ(pool.GetWorker(1)->GetWaitingCount(), 2u);
    gate.Set();
    stealable.WaitUntilDone();
    fixed.WaitUntilDone();
    EXPECT_EQ(stealable.ranOn.load(), 0) << "handed to the worker that completed its prerequisite";
    EXPECT_EQ(fixed.ranOn.load(), 1) << "a job that may not be stolen stays on its own worker";
    EXPECT_FALSE(stealable.orderBroken.load());
    EXPECT_FALSE(fixed.orderBroken.load());
    pool.WaitIdle();
    for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
        EXPECT_EQ(pool.GetWorker(i)->GetLoad(), 0u) << "the handed job's cost left with it, worker " << i;
    }
}

TEST_F(PoolFixture, PushBatchSpreadsByLoadSkipsBusyJobsAndKeepsDependencies) {
    StartPool(4);
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(WaitFor([&] { return pool.GetWorker(i)->GetLoad() == 0; }));
    }
    constexpr int kJobs = 200;
    std::vector<ProbeJob> jobs(kJobs);
    std::vector<Job*> list;
    for (auto& job : jobs) {
        list.push_back(&job);
    }
    EXPECT_EQ(pool.PushBatch(list.data(), kJobs), static_cast<uint32_t>(kJobs));
    for (auto& job : jobs) {
        job.WaitUntilDone();
    }
    int perWorker[4] = {};
    for (auto& job : jobs) {
        ASSERT_GE(job.ranOn.load(), 0);
        ASSERT_LT(job.ranOn.load(), 4);
        ++perWorker[job.ranOn.load()];
    }
    for (int count : perWorker) {
        EXPECT_EQ(count, kJobs / 4) << "equal costs on idle workers spread evenly";
    }
    EXPECT_EQ(pool.PushBatch(list.data(), kJobs), 0u) << "done jobs are skipped";

    // A chain handed out in one batch, dependents first, plus a job that is already queued.
    host::Event gate(true, false);
    ProbeJob busy;
    busy.gate = &gate;
    ASSERT_TRUE(pool.PushToWorker(0, &busy));
    std::vector<ProbeJob> chain(600);
    std::vector<Job*> batch{&busy};
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(chain[i].AddPrerequisite(&chain[i - 1]));
            chain[i].mustBeDone = {&chain[i - 1]};
        }
        chain[i].SetStealable(i % 3 != 0);
    }
    for (size_t i = chain.size(); i > 0; --i) {
        batch.push_back(&chain[i - 1]);
    }
    batch.push_back(nullptr);
    EXPECT_EQ(pool.PushBatch(batch.data(), static_cast<uint32_t>(batch.size())), static_cast<uint32_t>(chain.size()));
    gate.Set();
    chain.back().WaitUntilDone();
    busy.WaitUntilDone();
    EXPECT_EQ(busy.runs.load(), 1) << "a queued job in a batch is not queued twice";
    for (auto& job : chain) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_FALSE(job.orderBroken.load());
    }
}

// A chain handed out in one batch while its head still waits: every link is parked (counted in
// its worker's waiting jobs and load, none ready), and once the head is released the links run
// in order, each handed to the thread that completed the one before, which leaves no count or
// load behind.
TEST_F(PoolFixture, PushBatchParksAWaitingChainThatThenRunsByHandOvers) {
    StartPool(4);
    pool.WaitIdle();
    ProbeJob opener;
    std::vector<ProbeJob> chain(300);
    std::vector<Job*> batch;
    for (size_t i = 0; i < chain.size(); ++i) {
        ProbeJob* before = i == 0 ? &opener : &chain[i - 1];
        ASSERT_TRUE(chain[i].AddPrerequisite(before));
        chain[i].mustBeDone = {before};
        chain[i].SetStealable(true);
        batch.push_back(&chain[i]);
    }
    EXPECT_EQ(pool.PushBatch(batch.data(), static_cast<uint32_t>(batch.size())), static_cast<uint32_t>(chain.size()));
    uint32_t waiting = 0;
    uint64_t load = 0;
    for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
        waiting += pool.GetWorker(i)->GetWaitingCount();
        load += pool.GetWorker(i)->GetLoad();
        EXPECT_EQ(pool.GetWorker(i)->GetReadyCount(), 0u) << "worker " << i;
        EXPECT_GT(pool.GetWorker(i)->GetWaitingCount(), 0u) << "the batch spreads over every worker, worker " << i;
    }
    EXPECT_EQ(waiting, chain.size());
    EXPECT_EQ(load, chain.size()) << "links that never ran cost 1 each";

    opener.Run();
    chain.back().WaitUntilDone();
    const int32_t runner = chain.front().ranOn.load();
    ASSERT_GE(runner, 0);
    for (auto& job : chain) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_FALSE(job.orderBroken.load());
        EXPECT_EQ(job.ranOn.load(), runner) << "each link is handed to the thread that ran the one before";
    }
    pool.WaitIdle();
    for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
        EXPECT_EQ(pool.GetWorker(i)->GetWaitingCount(), 0u) << "worker " << i;
        EXPECT_TRUE(WaitFor([&] { return pool.GetWorker(i)->GetLoad() == 0; })) << "worker " << i;
    }
}

// A frame pipeline of three stages (each waits for the one before), resubmitted every frame the
// way the game loop does: a stage is re-armed and queued as soon as its own previous run is done,
// while the later stages of the previous frame may still be queued, handed over or running.
// Every run of a stage must follow the same frame's run of the stage before, and no frame may
// stall.
TEST(JobWorkerPoolStressTest, FramePipelineRearmedWhileThePreviousFrameRuns) {
    struct Stage : Job {
        void Run() override {
            if (before != nullptr && before->runs.load() <= runs.load()) {
                orderBroken.store(true);
            }
            runs.fetch_add(1);
            Complete();
        }
        Stage* before = nullptr;
        std::atomic<int> runs{0};
        std::atomic<bool> orderBroken{false};
    };
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 3, 0));
    pool.EnableWorkStealing();
    Stage stages[3];
    for (int i = 1; i < 3; ++i) {
        stages[i].before = &stages[i - 1];
        ASSERT_TRUE(stages[i].AddPrerequisite(&stages[i - 1]));
    }
    std::mt19937 random(99);
    constexpr int kFrames = 1500;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (Stage& stage : stages) {
            ASSERT_TRUE(WaitFor([&] { return stage.GetState() != kJobQueued; })) << "stalled in frame " << frame;
            stage.Rearm();
            stage.SetStealable(random() % 2 == 0);
            Job* job = &stage;
            ASSERT_TRUE(random() % 2 == 0 ? pool.Push(job) : pool.PushBatch(&job, 1) == 1);
        }
    }
    for (Stage& stage : stages) {
        ASSERT_TRUE(WaitFor([&] { return stage.IsDone(); }));
        EXPECT_EQ(stage.runs.load(), kFrames);
        EXPECT_FALSE(stage.orderBroken.load());
    }
    pool.Stop();
}

// Many producers build small diamonds of stealable jobs and push them dependents-first while the
// workers steal from each other; every job must run once and after its prerequisites.
TEST(JobWorkerPoolStressTest, ProducersAndStealingWorkers) {
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 4, 0));
    pool.EnableWorkStealing();
    constexpr int kProducers = 4;
    constexpr int kRounds = 40;
    constexpr int kDiamonds = 8;
    std::atomic<int> failures{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&pool, &failures, p] {
            std::mt19937 random(1234 + p);
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<ProbeJob>> jobs;
                for (int d = 0; d < kDiamonds; ++d) {
                    auto top = std::make_unique<ProbeJob>();
                    auto left = std::make_unique<ProbeJob>();
                    auto right = std::make_unique<ProbeJob>();
                    auto bottom = std::make_unique<ProbeJob>();
                    left->AddPrerequisite(top.get());
                    right->AddPrerequisite(top.get());
                    bottom->AddPrerequisite(left.get());
                    bottom->AddPrerequisite(right.get());
                    left->mustBeDone = {top.get()};
                    right->mustBeDone = {top.get()};
                    bottom->mustBeDone = {left.get(), right.get()};
                    for (auto* job : {top.get(), left.get(), right.get(), bottom.get()}) {
                        job->SetStealable(random() % 2 == 0);
                    }
                    jobs.push_back(std::move(bottom));
                    jobs.push_back(std::move(left));
                    jobs.push_back(std::move(right));
                    jobs.push_back(std::move(top));
                }
                for (auto& job : jobs) {
                    const bool pushed = random() % 3 == 0
                                            ? pool.PushToWorker(static_cast<uint32_t>(random() % pool.GetWorkerCount()), job.get())
                                            : pool.Push(job.get());
                    if (!pushed) {
                        failures.fetch_add(1);
                    }
                }
                for (auto& job : jobs) {
                    pool.HelpThenWait(job.get());
                }
                for (auto& job : jobs) {
                    if (job->runs.load() != 1 || job->orderBroken.load()) {
                        failures.fetch_add(1);
                    }
                }
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    pool.WaitIdle();
    pool.Stop();
    EXPECT_EQ(failures.load(), 0);
}

// Three pools, each with as many workers as there are processors, run fan-outs and chains at
// once from threads of their own, as the program's pools do: far more workers than processors,
// so most idle workers find no polling slot or lose their processor and sleep at once. Every job
// must still run once, in order, and each pool must end idle.
TEST(JobWorkerPoolStressTest, PoolsThatOutnumberTheProcessorsRunEveryJob) {
    constexpr int kPools = 3;
    constexpr int kRounds = 30;
    constexpr int kFanOut = 64;
    constexpr int kChain = 32;
    const uint32_t awakeBefore = AwakeWorkers::Shared().GetCount();
    const uint32_t workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<JobWorkerPool>> pools;
    for (int p = 0; p < kPools; ++p) {
        pools.push_back(std::make_unique<JobWorkerPool>());
        ASSERT_TRUE(pools.back()->Start(host::kThreadPriorityNormal, workers, 0));
        pools.back()->EnableWorkStealing();
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kPools; ++p) {
        JobWorkerPool* pool = pools[static_cast<size_t>(p)].get();
        producers.emplace_back([pool, &failures, p] {
            std::mt19937 random(77 + p);
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<ProbeJob>> jobs;
                for (int i = 0; i < kFanOut; ++i) {
                    jobs.push_back(std::make_unique<ProbeJob>());
                    jobs.back()->SetStealable(random() % 4 != 0);
                }
                for (int i = 0; i < kChain; ++i) {
                    auto link = std::make_unique<ProbeJob>();
                    if (i > 0) {
                        link->AddPrerequisite(jobs.back().get());
                        link->mustBeDone = {jobs.back().get()};
                    }
                    link->SetStealable(true);
                    jobs.push_back(std::move(link));
                }
                if (round % 2 == 0) {
                    std::vector<Job*> list;
                    for (auto& job : jobs) {
                        list.push_back(job.get());
                    }
                    if (pool->PushBatch(list.data(), static_cast<uint32_t>(list.size())) != list.size()) {
                        failures.fetch_add(1);
                    }
                } else {
                    for (auto& job : jobs) {
                        if (!pool->Push(job.get())) {
                            failures.fetch_add(1);
                        }
                    }
                }
                for (auto& job : jobs) {
                    pool->HelpThenWait(job.get());
                }
                for (auto& job : jobs) {
                    if (job->runs.load() != 1 || job->orderBroken.load()) {
                        failures.fetch_add(1);
                    }
                }
                // Let the workers run out of work now and then, so that they go to sleep and
                // are woken by the next round.
                if (round % 5 == 4) {
                    pool->WaitIdle();
                }
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    for (auto& pool : pools) {
        pool->WaitIdle();
        pool->Stop();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(AwakeWorkers::Shared().GetCount(), awakeBefore) << "every worker that woke was counted out again";
}

}  // namespace

namespace {

// With the memory manager running, queue blocks, workers and job list nodes come from its small
// shared heap and all go back to it.
TEST(JobWorkerPoolMemoryTest, BookkeepingUsesTheSharedHeapAndReturnsIt) {
    ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
    ASSERT_EQ(InitializeMemoryManager(), kResultOk);
    MemoryManager* memory = GetMemoryManager();
    ASSERT_NE(memory, nullptr);
    HeapAllocator* small = memory->GetSmallSharedAllocator();
    auto live = [small] {
        small->Trim(true, false);
        return small->CountLiveBlocks();
    };
    const uint64_t before = live();
    {
        JobWorkerPool pool;
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
        EXPECT_TRUE(small->Owns(pool.GetWorker(0))) << "the worker lives in the shared heap";
        ProbeJob top, left, right, bottom;
        ASSERT_TRUE(left.AddPrerequisite(&top));
        ASSERT_TRUE(right.AddPrerequisite(&top));
        ASSERT_TRUE(bottom.AddPrerequisite(&left));
        ASSERT_TRUE(bottom.AddPrerequisite(&right));
        for (Job* job : {static_cast<Job*>(&bottom), static_cast<Job*>(&left), static_cast<Job*>(&right), static_cast<Job*>(&top)}) {
            ASSERT_TRUE(pool.Push(job));
        }
        bottom.WaitUntilDone();
        EXPECT_GT(live(), before);
        pool.Stop();
    }
    EXPECT_EQ(live(), before) << "everything went back";
    EXPECT_EQ(memory->Terminate(), 0);
    DestroyMemoryManager();
    ShutdownMemorySystem();
}

}  // namespace
