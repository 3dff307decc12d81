#include "platform/jobs/DeferredReleaseQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "host/thread/HostThread.h"
#include "platform/jobs/DeferredReleasable.h"
#include "platform/jobs/JobWorker.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// Counts what happened to the objects it tracks.
struct Tally {
    std::atomic<int> prepared{0};
    std::atomic<int> destroyed{0};
};

class TestObject : public DeferredReleasable {
public:
    TestObject(Tally* tally, bool needsPreparation) : m_tally(tally), m_needsPreparation(needsPreparation) {}
    void PrepareRelease() override { m_tally->prepared.fetch_add(1); }
    void DestroyReleased() override {
        m_tally->destroyed.fetch_add(1);
        delete this;
    }
    DeferredReleasable* GetReleaseNext() const override { return m_next; }
    void SetReleaseNext(DeferredReleasable* next) override { m_next = next; }

protected:
    // The last reference hands the object to the queue.
    void Destroy() override { DeferredReleaseQueue::Enqueue(this, m_needsPreparation); }

private:
    Tally* m_tally;
    bool m_needsPreparation;
    DeferredReleasable* m_next = nullptr;
};

class QueueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityLowest, 1, 0));
        pool.WaitIdle();  // the start-up job's count has landed
        ASSERT_TRUE(DeferredReleaseQueue::Create(&pool));
        queue = DeferredReleaseQueue::Get();
        ASSERT_NE(queue, nullptr);
    }
    void TearDown() override {
        if (DeferredReleaseQueue::Get() != nullptr) {
            DeferredReleaseQueue::Get()->Flush();
            DeferredReleaseQueue::Destroy();
        }
        pool.Stop();
    }
    // A tick, then the release pool drained so that job releases are visible.
    void TickAndSettle() {
        queue->Tick();
        pool.WaitIdle();
    }
    uint64_t ReleaseJobsRun() { return pool.GetWorker(0)->GetJobsRun(); }

    JobWorkerPool pool;
    DeferredReleaseQueue* queue = nullptr;
};

TEST_F(QueueFixture, ObjectsDieOnTheFourthTickAfterTheirRelease) {
    struct Case {
        const char* name;
        bool needsPreparation;
        bool mainThread;
    };
    for (const Case c : {Case{"job release", false, false}, Case{"prepared job release", true, false},
                         Case{"main-thread release", false, true}}) {
        Tally tally;
        auto* object = new TestObject(&tally, c.needsPreparation);
        if (c.mainThread) {
            DeferredReleaseQueue::ReleaseOnMainThread(object);
        } else {
            object->Release();
        }
        for (int tick = 1; tick <= 3; ++tick) {
            TickAndSettle();
            EXPECT_EQ(tally.destroyed.load(), 0) << c.name << " tick " << tick;
        }
        EXPECT_EQ(tally.prepared.load(), c.needsPreparation ? 1 : 0) << c.name;
        TickAndSettle();
        EXPECT_EQ(tally.destroyed.load(), 1) << c.name;
    }
}

TEST_F(QueueFixture, EmptyTicksPushNoJob) {
    const uint64_t before = ReleaseJobsRun();
    for (int i = 0; i < 8; ++i) {
        TickAndSettle();
    }
    EXPECT_EQ(ReleaseJobsRun(), before);
}

TEST_F(QueueFixture, ManyTicksReuseTheSixteenReleaseJobs) {
    Tally tally;
    const uint64_t before = ReleaseJobsRun();
    constexpr int kTicks = 40;
    for (int i = 0; i < kTicks; ++i) {
        (new TestObject(&tally, false))->Release();
        queue->Tick();  // no settling: a job may still run when its turn comes round
    }
    pool.WaitIdle();
    EXPECT_EQ(tally.destroyed.load(), kTicks - 3);
    EXPECT_EQ(ReleaseJobsRun() - before, static_cast<uint64_t>(kTicks - 3)) << "one job per non-empty tick";
    queue->Flush();
    EXPECT_EQ(tally.destroyed.load(), kTicks);
}

TEST_F(QueueFixture, FlushAfterABurstLeavesEveryChainEmpty) {
    Tally tally;
    for (int i = 0; i < 300; ++i) {
        auto* object = new TestObject(&tally, i % 3 == 0);
        if (i % 5 == 0) {
            DeferredReleaseQueue::ReleaseOnMainThread(object);
        } else {
            object->Release();
        }
        if (i % 50 == 0) {
            queue->Tick();
        }
    }
    queue->Flush();
    EXPECT_EQ(queue->CountNonEmptyChains(), 0u);
    EXPECT_EQ(tally.destroyed.load(), 300);
    EXPECT_EQ(tally.prepared.load(), 80) << "every third object asked for preparation, minus the main-thread ones";
}

TEST_F(QueueFixture, WithoutAQueueObjectsDieAtOnceAndASecondQueueIsRefused) {
    EXPECT_FALSE(DeferredReleaseQueue::Create(&pool)) << "a second queue is refused";
    DeferredReleaseQueue::Destroy();
    EXPECT_EQ(DeferredReleaseQueue::Get(), nullptr);
    Tally tally;
    (new TestObject(&tally, true))->Release();
    EXPECT_EQ(tally.prepared.load(), 1);
    EXPECT_EQ(tally.destroyed.load(), 1);
    (new TestObject(&tally, false))->Release();
    EXPECT_EQ(tally.prepared.load(), 1);
    EXPECT_EQ(tally.destroyed.load(), 2);
}

// A release job that the pool refuses (here a pool without workers) would leave its chain with
// nobody to destroy it: the tick destroys the due objects itself, on schedule.
TEST(DeferredReleaseQueueTest, ARefusedReleaseJobLeavesItsObjectsToTheTick) {
    JobWorkerPool workerless;
    ASSERT_TRUE(DeferredReleaseQueue::Create(&workerless));
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    Tally tally;
    for (int i = 0; i < 3; ++i) {
        (new TestObject(&tally, i == 1))->Release();
    }
    for (int tick = 1; tick <= 3; ++tick) {
        queue->Tick();
        EXPECT_EQ(tally.destroyed.load(), 0) << "tick " << tick;
    }
    queue->Tick();
    EXPECT_EQ(tally.destroyed.load(), 3) << "destroyed in the fourth tick, on this thread";
    EXPECT_EQ(tally.prepared.load(), 1);
    EXPECT_EQ(queue->CountNonEmptyChains(), 0u);
    DeferredReleaseQueue::Destroy();
}

}  // namespace
