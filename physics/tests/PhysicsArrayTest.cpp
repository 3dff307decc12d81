#include "physics/PhysicsArray.h"
#include "physics/PhysicsSignal.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PhysicsArray, GrowsKeepingItsEntriesAndRefusesWithoutAllocator)
{
    PhysicsTestModule module;
    PhysicsArray array;
    EXPECT_FALSE(array.ReservePointers(4));
    array.allocator = module.Heap();
    ASSERT_TRUE(array.ReservePointers(2));
    auto* entries = static_cast<uint64_t*>(array.buffer);
    entries[0] = 11;
    entries[1] = 22;
    array.size = 2;
    EXPECT_TRUE(array.ReservePointers(1));  // enough already
    ASSERT_TRUE(array.ReservePointers(64));
    EXPECT_EQ(array.capacity, 64);
    EXPECT_EQ(static_cast<uint64_t*>(array.buffer)[1], 22u);
    array.Destroy(8);
    EXPECT_EQ(array.buffer, nullptr);
    EXPECT_EQ(array.allocator, nullptr);

    PhysicsArray records;
    records.allocator = module.Heap();
    ASSERT_TRUE(records.Reserve(3));
    std::memset(records.buffer, 0x5A, 48);
    records.size = 3;
    ASSERT_TRUE(records.Reserve(10));
    EXPECT_EQ(static_cast<uint8_t*>(records.buffer)[47], 0x5A);
    records.Reset(16);
    EXPECT_EQ(records.capacity, 0);
    EXPECT_NE(records.allocator, nullptr);
}

TEST(PhysicsSignal, SubscribersHearUntilTheyLeave)
{
    kit::Signal<int> signal;
    int heard = 0;
    auto callback = [](void* object, int value) { *static_cast<int*>(object) += value; };
    SignalSubscribe(signal, &heard, +callback);
    signal.Fire(3);
    EXPECT_EQ(heard, 3);
    EXPECT_TRUE(SignalUnsubscribe(signal, &heard, +callback));
    EXPECT_FALSE(SignalUnsubscribe(signal, &heard, +callback));
    signal.Fire(3);
    EXPECT_EQ(heard, 3);
}

}  // namespace
