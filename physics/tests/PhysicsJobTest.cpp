#include "host/thread/HostThread.h"
#include "physics/PhysicsJob.h"
#include "platform/jobs/JobWorkerPool.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Holds a pool's only worker until opened.
struct GateJob final : Job {
    void Run() override
    {
        started = true;
        while (!open)
            std::this_thread::yield();
        Complete();
    }
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};

struct Calls {
    std::atomic<int> count{0};
    // Jobs of one set may run on a worker and on the waiting thread at once.
    std::atomic<std::thread::id> lastThread;
};

void CountCall(void* user, void*, void* value1, void*)
{
    auto* calls = static_cast<Calls*>(user);
    calls->lastThread.store(std::this_thread::get_id());
    EXPECT_EQ(*static_cast<uint64_t*>(value1), 77u);
    calls->count.fetch_add(1);
}

TEST(PhysicsJob, AJobWithoutUserDataOnlyCompletes)
{
    PhysicsTestModule module;
    PhysicsJobSet* set = PhysicsJobSet::Create(1);
    ASSERT_NE(set, nullptr);
    PhysicsCallback nothing;
    nothing.function = &CountCall;
    set->RunSome(nothing, nullptr, 1);
    set->Wait();
    EXPECT_EQ(set->Pending(), 0);
    EXPECT_TRUE(set->JobAt(0).IsDone());
    EXPECT_EQ(set->JobAt(0).GetRunCount(), 0u);
    EXPECT_EQ(set->JobAt(0).GetRunTicks(), 0u);
    PhysicsJobSet::Destroy(set);
}

TEST(PhysicsJob, WaitRunsQueuedJobsOnTheWaitingThread)
{
    PhysicsTestModule module;
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 1, 0));
    GateJob gate;
    ASSERT_TRUE(pool.Push(&gate));
    while (!gate.started)
        std::this_thread::yield();

    PhysicsJobSet* set = PhysicsJobSet::Create(3);
    ASSERT_NE(set, nullptr);
    set->ownerValue1 = 77;
    Calls calls;
    PhysicsCallback work;
    work.function = &CountCall;
    work.userData = &calls;
    set->RunAll(work, &pool);
    EXPECT_EQ(set->Pending(), 3);
    // The only worker is busy: the waiting thread takes every job back and runs it itself.
    set->Wait();
    EXPECT_EQ(calls.count.load(), 3);
    EXPECT_EQ(calls.lastThread.load(), std::this_thread::get_id());
    EXPECT_EQ(set->JobAt(2).GetRunCount(), 1u);
    gate.open = true;
    gate.WaitUntilDone();

    // Run again on the pool's worker: jobs are rearmed and reused.
    set->RunSome(work, &pool, 2);
    set->Wait();
    EXPECT_EQ(calls.count.load(), 5);
    PhysicsJobSet::Destroy(set);
    pool.Stop();
}

TEST(PhysicsJob, DestroyingASetWaitsForARunningJob)
{
    PhysicsTestModule module;
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0));
    PhysicsJobSet* set = PhysicsJobSet::Create(1);
    ASSERT_NE(set, nullptr);
    struct Slow {
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
    } slow;
    PhysicsCallback work;
    work.userData = &slow;
    work.function = [](void* user, void*, void*, void*) {
        auto* s = static_cast<Slow*>(user);
        s->started = true;
        std::this_thread::sleep_for(50ms);
        s->finished = true;
    };
    set->RunSome(work, &pool, 1);
    while (!slow.started)
        std::this_thread::yield();
    PhysicsJobSet::Destroy(set);
    EXPECT_TRUE(slow.finished.load());
    pool.Stop();
}

}  // namespace
