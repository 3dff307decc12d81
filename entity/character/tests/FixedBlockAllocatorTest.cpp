#include <gtest/gtest.h>

#include "entity/character/FixedBlockAllocator.h"
#include "platform/memory/MallocAllocator.h"

namespace {

class FixedBlockAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(parent.Initialize(nullptr, kLockOwned, nullptr, nullptr), 0); }
    void TearDown() override { parent.Terminate(); }
    MallocAllocator parent;
};

TEST_F(FixedBlockAllocatorTest, BlocksComeInOrderOnceEachThenFromTheParent)
{
    FixedBlockAllocator blocks(&parent, 48, 3);
    ASSERT_TRUE(blocks.HasBlockArray());
    auto* a = static_cast<uint8_t*>(blocks.Allocate(48, 16, nullptr));
    auto* b = static_cast<uint8_t*>(blocks.Allocate32(48));
    auto* c = static_cast<uint8_t*>(blocks.Allocate(48, 16, nullptr));
    EXPECT_EQ(b, a + 48);
    EXPECT_EQ(c, a + 96);
    blocks.Free(b, 48);
    void* d = blocks.Allocate(48, 16, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, b) << "a freed block is not handed out again";
    EXPECT_EQ(blocks.GetHandedOutCount(), 3u);
    blocks.Free(d, 48);
}

TEST_F(FixedBlockAllocatorTest, OtherSizesAlwaysGoToTheParent)
{
    FixedBlockAllocator blocks(&parent, 48, 3);
    void* other = blocks.Allocate(64, 16, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(blocks.GetHandedOutCount(), 0u);
    blocks.Free(other, 64);
    FixedBlockAllocator none(&parent, 0, 3);
    EXPECT_FALSE(none.HasBlockArray());
    void* fromParent = none.Allocate(0, 16, nullptr);
    none.Free(fromParent, 0);
}

}  // namespace
