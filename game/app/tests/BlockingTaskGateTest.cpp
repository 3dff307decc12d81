#include "game/app/BlockingTaskGate.h"

#include <gtest/gtest.h>

#include "GateFixture.h"
#include "game/loop/GameFrameClock.h"
#include "ui/UiFlowManager.h"

namespace {

// A task whose finished answer the test controls, counting the polls.
struct FakeTask {
    bool finished = false;
    int polls = 0;

    static bool Poll(void* userData, const uint8_t* payload)
    {
        auto* task = static_cast<FakeTask*>(userData);
        ++task->polls;
        EXPECT_EQ(payload[0], 0xAB) << "the payload travels with the handler";
        return task->finished;
    }
    BlockingTaskHandler Handler()
    {
        BlockingTaskHandler handler;
        handler.function = &Poll;
        handler.userData = this;
        handler.payload[0] = 0xAB;
        return handler;
    }
};

using BlockingTaskGateTest = GateFixture;

TEST_F(BlockingTaskGateTest, StartHoldsTheGame)
{
    FakeTask task;
    ASSERT_TRUE(g_blockingTaskGate->Start(task.Handler()));
    EXPECT_EQ(task.polls, 1) << "the handler is asked once before it is registered";
    EXPECT_TRUE(g_blockingTaskGate->HasHandler());
    EXPECT_TRUE(g_blockingTaskGate->IsBlocking());
    EXPECT_TRUE(Held());
    EXPECT_EQ(clock.applied.holdFlags, 0u) << "only the requested state changes";
    EXPECT_TRUE(g_uiFlowManager->IsBlocking());
}

TEST_F(BlockingTaskGateTest, FinishedHandlerIsRefusedAndHoldsNothing)
{
    FakeTask task;
    task.finished = true;
    EXPECT_FALSE(g_blockingTaskGate->Start(task.Handler()));
    EXPECT_FALSE(g_blockingTaskGate->HasHandler());
    EXPECT_FALSE(g_blockingTaskGate->IsBlocking());
    EXPECT_FALSE(Held());
    EXPECT_FALSE(g_uiFlowManager->IsBlocking());
}

TEST_F(BlockingTaskGateTest, SecondStartIsRefusedAndTheFirstStays)
{
    FakeTask first;
    FakeTask second;
    ASSERT_TRUE(g_blockingTaskGate->Start(first.Handler()));
    EXPECT_FALSE(g_blockingTaskGate->Start(second.Handler()));
    EXPECT_EQ(g_blockingTaskGate->Handler().userData, &first);
    // Once the first is cleared (the blocking stays until the loop ends it) a new one registers
    // without beginning the blocking again.
    g_blockingTaskGate->ClearHandler();
    clock.requested.ClearHoldFlag(BlockingTaskGate::kHoldFlag);
    EXPECT_TRUE(g_blockingTaskGate->Start(second.Handler()));
    EXPECT_EQ(g_blockingTaskGate->Handler().userData, &second);
    EXPECT_FALSE(Held()) << "still blocking: no second BeginBlocking";
}

TEST_F(BlockingTaskGateTest, WorksWithoutClockOrUiFlow)
{
    g_gameFrameClock = nullptr;
    DestroyWorldObject(g_uiFlowManager);
    FakeTask task;
    EXPECT_TRUE(g_blockingTaskGate->Start(task.Handler()));
    EXPECT_TRUE(g_blockingTaskGate->IsBlocking());
}

}  // namespace
