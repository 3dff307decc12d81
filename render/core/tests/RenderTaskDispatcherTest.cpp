#include "render/core/RenderTaskDispatcher.h"

#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A particle pool whose tasks record who ran them; task `parkedTask` answers 44 on its first run.
class FakeParticlePool : public GpuParticlePool {
public:
    explicit FakeParticlePool(uint32_t tasks) : m_tasks(tasks), runs(tasks), threads(tasks), lastPhase(tasks) {}
    uint32_t TaskCount() const override { return m_tasks; }
    int32_t RunTask(uint32_t index, int32_t direction, uint32_t phase, const float* shared, TaskRange* range) override
    {
        (void)direction;
        sharedSeen = *shared;
        const uint32_t run = ++runs[index];
        {
            std::lock_guard<std::mutex> guard(lock);
            threads[index] = std::this_thread::get_id();
            lastPhase[index] = phase;
        }
        range->minimum = std::min<uint64_t>(range->minimum, 100 + index);
        range->maximum = std::max<uint64_t>(range->maximum, 200 + index);
        if (index == parkedTask && run == 1)
            return kTaskWaitForWork;
        return kTaskDone;
    }
    void FrameStart() override { ++frameStarts; }
    void RecordTask(uint32_t, uint32_t) override { ++recordings; }
    void FinishFrame() override {}

    uint32_t m_tasks;
    std::vector<std::atomic<uint32_t>> runs;
    std::vector<std::thread::id> threads;
    std::vector<uint32_t> lastPhase;
    std::mutex lock;
    std::atomic<uint32_t> frameStarts{0};
    std::atomic<uint32_t> recordings{0};
    uint32_t parkedTask = ~0u;
    float sharedSeen = 0.0f;
};

class RenderTaskDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 2, 0)); }
    void TearDown() override
    {
        dispatcher.Shutdown();
        pool.Stop();
    }
    // One frame as the renderer's update runs it.
    void RunFrame()
    {
        dispatcher.Reset();
        dispatcher.WaitForStart();
        dispatcher.SetDirection(true);
        dispatcher.Dispatch();
        dispatcher.SetPhase(dispatcher.GetPhase() & 1);
        dispatcher.Post();
        dispatcher.SetPhase(dispatcher.GetPhase() & 2);
        dispatcher.Post();
        dispatcher.SetDirection(false);
        dispatcher.Finish();
    }
    JobWorkerPool pool;
    RenderTaskDispatcher dispatcher;
};

TEST_F(RenderTaskDispatcherTest, TwoTasksDispatchOneAndRunTheLastOnTheCallingThread)
{
    FakeParticlePool particles(2);
    ASSERT_TRUE(dispatcher.Initialize(&particles, &pool, nullptr));
    dispatcher.SetSharedValue(200.0f);
    RunFrame();
    EXPECT_EQ(particles.runs[0].load(), 1u);
    EXPECT_EQ(particles.runs[1].load(), 1u);
    EXPECT_EQ(particles.threads[1], std::this_thread::get_id());
    EXPECT_EQ(particles.frameStarts.load(), 1u);
    EXPECT_EQ(particles.sharedSeen, 200.0f);
    // The tasks' ranges are merged into the first record.
    EXPECT_EQ(dispatcher.GetRange(0).minimum, 100u);
    EXPECT_EQ(dispatcher.GetRange(0).maximum, 201u);
    EXPECT_EQ(dispatcher.GetRange(1).minimum, ~uint64_t{0});
    EXPECT_EQ(dispatcher.GetDispatchedCount(), 0u);
    RunFrame();
    EXPECT_EQ(particles.frameStarts.load(), 2u);
    EXPECT_EQ(particles.runs[0].load(), 2u);
}

TEST_F(RenderTaskDispatcherTest, ResetTwiceInAFramePushesTheStartJobOnce)
{
    FakeParticlePool particles(3);
    ASSERT_TRUE(dispatcher.Initialize(&particles, &pool, nullptr));
    dispatcher.Reset();
    dispatcher.Reset();
    EXPECT_EQ(dispatcher.GetStartPushes(), 1u);
    dispatcher.WaitForStart();
    dispatcher.Dispatch();  // its own Reset does nothing either
    EXPECT_EQ(dispatcher.GetStartPushes(), 1u);
    dispatcher.Finish();
    EXPECT_EQ(particles.frameStarts.load(), 1u);
}

TEST_F(RenderTaskDispatcherTest, ATaskWaitingForWorkRunsAgainOnlyAfterANewPhase)
{
    FakeParticlePool particles(2);
    particles.parkedTask = 0;
    ASSERT_TRUE(dispatcher.Initialize(&particles, &pool, nullptr));
    dispatcher.Reset();
    dispatcher.WaitForStart();
    dispatcher.Dispatch();
    while (!dispatcher.GetTask(0)->IsParked())
        std::this_thread::yield();
    // The same phase again is no new work: the task stays parked.
    dispatcher.Post();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(particles.runs[0].load(), 1u);
    EXPECT_TRUE(dispatcher.GetTask(0)->IsParked());
    // Finish posts phase 0: the task runs again and finishes.
    dispatcher.Finish();
    EXPECT_EQ(particles.runs[0].load(), 2u);
    EXPECT_EQ(particles.lastPhase[0], 0u);
}

TEST_F(RenderTaskDispatcherTest, ASingleTaskRunsInFinish)
{
    // With one task nothing is dispatched; its only run is the last task's, in Finish.
    FakeParticlePool particles(1);
    ASSERT_TRUE(dispatcher.Initialize(&particles, &pool, nullptr));
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(particles.runs[0].load(), 3u);
    EXPECT_EQ(particles.threads[0], std::this_thread::get_id());
}

TEST_F(RenderTaskDispatcherTest, TheMarkerTexelAlternatesEvery128Frames)
{
    FakeParticlePool particles(2);
    ASSERT_TRUE(dispatcher.Initialize(&particles, &pool, nullptr));
    std::vector<uint32_t> changes;
    uint32_t last = particles.GetMarkerTexel();
    for (uint32_t frame = 0; frame < 3 * 128 + 1; ++frame) {
        dispatcher.Record();
        if (particles.GetMarkerTexel() != last) {
            changes.push_back(frame);
            last = particles.GetMarkerTexel();
        }
        if (frame == 0) {
            EXPECT_EQ(last, RenderTaskDispatcher::kMarkerColorB);
        }
        if (frame == 128) {
            EXPECT_EQ(last, RenderTaskDispatcher::kMarkerColorA);
        }
    }
    EXPECT_EQ(changes, (std::vector<uint32_t>{0, 128, 256, 384}));
}

TEST_F(RenderTaskDispatcherTest, WithoutAPoolThePassDoesNothing)
{
    EXPECT_TRUE(dispatcher.Initialize(nullptr, &pool, nullptr));
    RunFrame();
    dispatcher.Record();
    dispatcher.PrepareView(0);
    dispatcher.FinishFrame();
    EXPECT_EQ(dispatcher.GetTaskCount(), 0u);
}

}  // namespace
