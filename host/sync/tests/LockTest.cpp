#include "host/sync/CriticalSection.h"
#include "host/sync/ReaderWriterLock.h"
#include "host/sync/SlimReaderWriterLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

TEST(SlimReaderWriterLockTest, ExclusionAndSharing)
{
    host::SlimReaderWriterLock lock;
    lock.LockShared();
    EXPECT_TRUE(lock.TryLockShared());
    EXPECT_FALSE(lock.TryLockExclusive());
    lock.UnlockShared();
    lock.UnlockShared();
    lock.LockExclusive();
    EXPECT_FALSE(lock.TryLockShared());
    EXPECT_FALSE(lock.TryLockExclusive());
    lock.UnlockExclusive();

    // Writers on many threads never lose an update.
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                if (i % 4 == 0) {
                    lock.LockShared();
                    volatile int64_t seen = counter;
                    (void)seen;
                    lock.UnlockShared();
                } else {
                    lock.LockExclusive();
                    ++counter;
                    lock.UnlockExclusive();
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4 * 15000);
}
