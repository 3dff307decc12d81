#include "game/jobs/GameJobSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

TEST(GameJobSystemTest, PoolSizesAndGlobal)
{
    {
        GameJobSystem system;
        EXPECT_EQ(g_gameJobSystem, &system);
        ASSERT_TRUE(system.Start());
        const uint32_t logical = std::max(1u, std::thread::hardware_concurrency());
        const uint32_t expected = std::min(15u, logical > 2 ? logical - 2 : 1u);
        EXPECT_EQ(system.GamePool()->GetWorkerCount(), expected);
        EXPECT_EQ(system.BackgroundPool()->GetWorkerCount(), 8u);
    }
    EXPECT_EQ(g_gameJobSystem, nullptr);
}

TEST(GameJobSystemTest, BackgroundLanesPickTheirWorker)
{
    GameJobSystem system;
    ASSERT_TRUE(system.Start(1));
    for (GameJobSystem::Lane lane : {GameJobSystem::kLane1, GameJobSystem::kLane2, GameJobSystem::kLane4,
                                     GameJobSystem::kLane6}) {
        static std::atomic<int32_t> worker{-2};
        struct Record {
            void operator()() const { worker = GetCurrentJobWorkerIndex(); }
        };
        EventJob job(Callable<void()>::FromFunctor(Record{}));
        ASSERT_TRUE(system.QueueBackground(lane, &job));
        job.Wait();
        EXPECT_EQ(worker.load(), static_cast<int32_t>(lane) % 8);
    }
    EXPECT_FALSE(system.QueueBackground(GameJobSystem::kLane1, nullptr));
}

}  // namespace
