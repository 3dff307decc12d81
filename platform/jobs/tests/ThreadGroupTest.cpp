#include "platform/jobs/ThreadGroup.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host/thread/HostThread.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

namespace {

std::atomic<int> g_executes{0};
std::atomic<uint64_t> g_seenIndexes{0};
std::atomic<int> g_commands{0};

class CountingThread final : public GroupThread {
public:
    using GroupThread::GroupThread;
    void Execute() override { ++g_executes; }
};

GroupThread* MakeCounting(uint32_t index, WakeEventSet* events) { return new CountingThread(events, index); }

class ThreadGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
        ASSERT_EQ(InitializeMemoryManager(), kResultOk);
        g_executes = 0;
        g_seenIndexes = 0;
        g_commands = 0;
    }
    void TearDown() override
    {
        GetMemoryManager()->Terminate();
        DestroyMemoryManager();
        ShutdownMemorySystem();
    }
};

}  // namespace

TEST(ThreadGroupCountTest, ThreadCounts)
{
    struct Case {
        uint32_t logical, cap, expected;
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {8, 0, 6}, {64, 0, 32}, {64, 4, 4}, {8, 16, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(ThreadGroup::ThreadCountFor(c.logical, c.cap), c.expected) << c.logical << "/" << c.cap;
}

TEST_F(ThreadGroupTest, BroadcastReachesEveryThreadOnce)
{
    ThreadGroup group;
    auto factory = ThreadGroup::Factory::FromFunctor(MakeCounting);
    ASSERT_TRUE(group.Start(factory, host::kThreadPriorityLowest, 3));
    const uint32_t count = group.GetThreadCount();
    ASSERT_GE(count, 1u);
    EXPECT_FALSE(group.Start(factory, host::kThreadPriorityLowest, 3)) << "already started";
    auto command = GroupThread::Command::FromFunctor([](uint32_t index) {
        g_seenIndexes.fetch_or(uint64_t(1) << index);
        ++g_commands;
    });
    for (int round = 1; round <= 3; ++round) {
        group.Broadcast(command);
        EXPECT_EQ(g_commands.load(), round * int(count)) << "each thread took the command once";
    }
    EXPECT_EQ(g_seenIndexes.load(), (uint64_t(1) << count) - 1);
    EXPECT_GE(g_executes.load(), 3 * int(count));
    group.ResetAffinity();
    group.Stop();
    EXPECT_EQ(group.GetThreadCount(), 0u);
    group.Stop();  // a second stop does nothing
}

TEST_F(ThreadGroupTest, FactoryFailureTearsDown)
{
    ThreadGroup group;
    auto failing = ThreadGroup::Factory::FromFunctor([](uint32_t index, WakeEventSet* events) -> GroupThread* {
        return index == 0 ? new CountingThread(events, index) : nullptr;
    });
    // With one thread the factory succeeds; with more, the second fails and everything goes.
    const bool started = group.Start(failing, host::kThreadPriorityNormal, 2);
    EXPECT_EQ(started, ThreadGroup::ThreadCountFor(host::GetOnlineProcessorCount(), 2) == 1);
    if (!started) {
        EXPECT_EQ(group.GetThreadCount(), 0u);
    }
}
