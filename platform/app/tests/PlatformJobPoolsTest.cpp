// The start-up and shutdown of the job pools, the deferred release queue and the scene-node pool.
#include "platform/app/PlatformApplication.h"

#include "TestGame.h"
#include "gpu/GpuDevice.h"
#include "host/window/WindowSystem.h"
#include "platform/app/PlatformEntry.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorker.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

#include <gtest/gtest.h>

namespace {

// A game whose scene-node hook sets a chosen capacity.
class SizedGame : public TestGame {
public:
    void ConfigureSceneNodePool(SceneNodePoolParameters& parameters) override
    {
        offered = parameters.capacity;
        parameters.capacity = capacity;
    }
    uint32_t capacity = 4096;
    uint32_t offered = 0;
};

class PlatformJobPoolsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (app != nullptr)
            DestroyPlatformApplication(app);
        host::ShutdownWindowing();
    }
    SizedGame game;
    PlatformApplication* app = nullptr;
};

TEST_F(PlatformJobPoolsTest, StartUpMakesBothPoolsTheQueueAndTheGameSizedNodePool)
{
    Result result = 0;
    app = CreatePlatformApplication(StartupOptions(), &game, &result);
    ASSERT_NE(app, nullptr) << std::hex << result;
    ASSERT_NE(app->generalPool, nullptr);
    ASSERT_NE(app->lowPriorityPool, nullptr);
    const uint32_t cores = app->performanceCoreCount != 0 ? app->performanceCoreCount : app->anyCoreCount;
    const uint32_t expected = cores < 3 ? 1 : std::min(cores - 2, 16u);
    EXPECT_EQ(app->generalPool->GetWorkerCount(), expected);
    EXPECT_EQ(app->lowPriorityPool->GetWorkerCount(), 1u);
    // The start-up job and the thread set-up job ran on every worker.
    for (uint32_t i = 0; i < app->generalPool->GetWorkerCount(); ++i)
        EXPECT_GE(app->generalPool->GetWorker(i)->GetJobsRun(), 2u);
    EXPECT_NE(DeferredReleaseQueue::Get(), nullptr);
    EXPECT_EQ(game.offered, 0x20000u) << "the hook sees the platform's default";
    ASSERT_NE(SceneNodePool::Get(), nullptr);
    EXPECT_EQ(SceneNodePool::Get()->GetCapacity(), 4096u);

    // A released node waits four ticks in the queue that the platform tick drives.
    SceneNode* node = SceneNodePool::Get()->CreateNode(0);
    ASSERT_NE(node, nullptr);
    const uint32_t inUse = SceneNodePool::Get()->GetNodesInUse();
    node->Release();
    for (int tick = 0; tick < 3; ++tick) {
        app->Tick();
        app->lowPriorityPool->WaitIdle();
        EXPECT_EQ(SceneNodePool::Get()->GetNodesInUse(), inUse) << tick;
    }
    app->Tick();
    app->lowPriorityPool->WaitIdle();
    EXPECT_EQ(SceneNodePool::Get()->GetNodesInUse(), inUse - 1);

    DestroyPlatformApplication(app);
    app = nullptr;
    EXPECT_EQ(DeferredReleaseQueue::Get(), nullptr);
    EXPECT_EQ(SceneNodePool::Get(), nullptr);
}

TEST_F(PlatformJobPoolsTest, NodeCapacityZeroFailsTheStartUp)
{
    game.capacity = 0;
    Result result = 0;
    EXPECT_EQ(CreatePlatformApplication(StartupOptions(), &game, &result), nullptr);
    EXPECT_EQ(result, ResultCode(0x96040007));
    EXPECT_EQ(SceneNodePool::Get(), nullptr);
    EXPECT_EQ(DeferredReleaseQueue::Get(), nullptr) << "shutdown after the failure removed the queue";
}

}  // namespace
