#include "host/thread/HostThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

using namespace host;

namespace {

std::atomic<int> g_runs{0};

uint32_t CountAndReturn(void* argument)
{
    ++g_runs;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
}

uint32_t WaitForFlag(void* argument)
{
    auto* flag = static_cast<std::atomic<bool>*>(argument);
    while (!flag->load())
        SleepMilliseconds(1);
    return 7;
}

uint32_t WaitForExit(NativeThread* thread)
{
    for (int i = 0; i < 5000; ++i) {
        uint32_t code = GetThreadExitCode(thread);
        if (code != kThreadStillActive)
            return code;
        SleepMilliseconds(1);
    }
    return kThreadStillActive;
}

}  // namespace

TEST(HostThreadTest, SuspendedUntilResumedThenExitCodeIsPolled)
{
    g_runs = 0;
    uint32_t id = 0;
    NativeThread* thread = CreateSuspendedThread(CountAndReturn, reinterpret_cast<void*>(uintptr_t(42)), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetNativeThreadId(thread), id);
    SleepMilliseconds(5);
    EXPECT_EQ(g_runs.load(), 0) << "nothing runs before the gate opens";
    EXPECT_EQ(GetThreadExitCode(thread), kThreadStillActive);
    ResumeThread(thread);
    EXPECT_EQ(WaitForExit(thread), 42u);
    EXPECT_EQ(g_runs.load(), 1);
    CloseThread(thread);
}

TEST(HostThreadTest, ClosedBeforeResumeNeverRunsItsEntry)
{
    g_runs = 0;
    NativeThread* thread = CreateSuspendedThread(CountAndReturn, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    CloseThread(thread);
    SleepMilliseconds(10);
    EXPECT_EQ(g_runs.load(), 0);
}

TEST(HostThreadTest, StackSizeIsHonouredAndPriorityIsBestEffort)
{
    std::atomic<bool> flag{false};
    NativeThread* thread = CreateSuspendedThread(WaitForFlag, &flag, 0x40000, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadStackSize(thread), 0x40000u);
    // Raising above normal is refused without privileges; it must not fail or stop the thread.
    SetThreadPriority(thread, kThreadPriorityHighest);
    EXPECT_EQ(GetThreadPriority(thread), kThreadPriorityHighest);
    SetThreadPriority(thread, kThreadPriorityLowest);
    EXPECT_EQ(GetThreadPriority(thread), kThreadPriorityLowest);
    ResumeThread(thread);
    flag = true;
    EXPECT_EQ(WaitForExit(thread), 7u);
    CloseThread(thread);
}

TEST(HostThreadTest, AffinityMasksAreSixtyFourBit)
{
    uint64_t process = GetProcessAffinityMask();
    ASSERT_NE(process, 0u);
    std::atomic<bool> flag{false};
    NativeThread* thread = CreateSuspendedThread(WaitForFlag, &flag, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    uint64_t lowest = process & (~process + 1);
    EXPECT_EQ(SetThreadAffinity(thread, lowest), process) << "the previous mask comes back";
    EXPECT_EQ(GetThreadAffinity(thread), lowest);
    EXPECT_EQ(SetThreadAffinity(thread, 0), 0u) << "an empty mask is refused";
    EXPECT_EQ(GetThreadAffinity(thread), lowest);
    ResumeThread(thread);
    flag = true;
    WaitForExit(thread);
    CloseThread(thread);
}

uint32_t ReadOwnNiceness(void*)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);  // the calling thread's own niceness
    return errno == 0 ? static_cast<uint32_t>(nice + 100) : 0;
}

// A thread started at a level runs at that level's niceness. Only lowering urgency is allowed
// without privileges, so a level more urgent than the test's own stays at the test's own.
TEST(HostThreadTest, ThreadsRunAtTheirLevelsNiceness)
{
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    const bool privileged = geteuid() == 0;
    const struct {
        int32_t priority, nice;
    } cases[] = {{kThreadPriorityIdle, 19},   {kThreadPriorityLowest, 10},       {kThreadPriorityBelowNormal, 5},
                 {kThreadPriorityNormal, 0},  {kThreadPriorityAboveNormal, -5},  {-7, 10},
                 {kThreadPriorityTimeCritical, -15}};
    for (const auto& c : cases) {
        NativeThread* thread = CreateSuspendedThread(ReadOwnNiceness, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        SetThreadPriority(thread, c.priority);
        EXPECT_EQ(GetThreadPriority(thread), c.priority);
        ResumeThread(thread);
        const int expected = privileged || c.nice >= base ? c.nice : base;
        EXPECT_EQ(static_cast<int>(WaitForExit(thread)) - 100, expected) << "level " << c.priority;
        CloseThread(thread);
    }
}
