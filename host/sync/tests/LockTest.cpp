#include "host/sync/CriticalSection.h"
#include "host/sync/ReaderWriterLock.h"

#include <gtest/gtest.h>

#include <thread>

using host::CriticalSection;
using host::CriticalSectionScope;
using host::ReaderWriterLock;

TEST(CriticalSectionTest, OwnerReentersAndOthersWaitUntilFullyLeft)
{
    CriticalSection cs;
    cs.Enter();
    {
        CriticalSectionScope again(cs);  // re-entry on the owning thread must not deadlock
        EXPECT_TRUE(cs.TryEnter());
        cs.Leave();
    }
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt) << "still held once";
    cs.Leave();
    std::thread([&] {
        otherGotIt = cs.TryEnter();
        if (otherGotIt)
            cs.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(ReaderWriterLockTest, SharedHoldersExcludeWriters)
{
    ReaderWriterLock lock;
    lock.LockShared();
    bool result = false;
    std::thread([&] {
        result = lock.TryLockShared();
        if (result)
            lock.UnlockShared();
    }).join();
    EXPECT_TRUE(result) << "two readers at once";
    std::thread([&] { result = lock.TryLockExclusive(); }).join();
    EXPECT_FALSE(result) << "a writer waits for readers";
    lock.UnlockShared();

    lock.LockExclusive();
    std::thread([&] { result = lock.TryLockShared(); }).join();
    EXPECT_FALSE(result) << "a reader waits for the writer";
    lock.UnlockExclusive();
}
