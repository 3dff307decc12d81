#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A recorder over its own two halves of command memory.
class GpuCommandListTest : public ::testing::Test {
protected:
    explicit GpuCommandListTest(uint32_t halfSize = 256 * 1024) : block(2 * halfSize)
    {
        memory.Attach(block.data(), halfSize);
        recorder.Reset();
    }
    std::vector<uint8_t> block;
    CommandMemory memory;
    GpuCommandList recorder{memory};
};

TEST_F(GpuCommandListTest, PacketsAreRoundedTo8AndFillBlocksFromTheBottom)
{
    auto* first = static_cast<uint8_t*>(recorder.AllocatePacket(16, 20));
    ASSERT_EQ(first, memory.CurrentHalf());
    uint32_t type = 0;
    std::memcpy(&type, first, 4);
    EXPECT_EQ(type, 16u);
    auto* second = static_cast<uint8_t*>(recorder.AllocatePacket(4, 8));
    EXPECT_EQ(second, first + 24);
    // A packet that does not fit the rest of the block starts the next block.
    auto* big = static_cast<uint8_t*>(recorder.AllocatePacket(5, GpuCommandList::kBlockBytes - 24));
    EXPECT_EQ(big, first + GpuCommandList::kBlockBytes);
    EXPECT_EQ(recorder.AllocatePacket(5, GpuCommandList::kBlockBytes + 1), nullptr);
    EXPECT_FALSE(memory.Overflowed());
}

TEST_F(GpuCommandListTest, EntriesKeepTheirKeyAndNodesLinkOnwards)
{
    int packets[200];
    for (int i = 0; i < 200; ++i) {
        recorder.SetSortKey(static_cast<uint64_t>(i));
        PacketEntry* entry = recorder.PushPacket(&packets[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, static_cast<uint64_t>(i));
        EXPECT_EQ(entry->packet, &packets[i]);
    }
    EXPECT_EQ(recorder.EntryCount(), 200u);
    // 63 entries and a link per full node, taken from the top of the half.
    const auto* firstNode = reinterpret_cast<const PacketEntry*>(memory.CurrentHalf() + memory.HalfSize() -
                                                                 GpuCommandList::kNodeBytes);
    EXPECT_EQ(firstNode[0].packet, &packets[0]);
    EXPECT_EQ(firstNode[63].packet, nullptr);
    EXPECT_EQ(firstNode[63].key, reinterpret_cast<uintptr_t>(firstNode) - GpuCommandList::kNodeBytes);
}

TEST_F(GpuCommandListTest, SortingIsStableByKeyAndKeepsLinksWithoutPackets)
{
    std::mt19937 random(27);
    std::vector<int> packets(500);
    for (int& packet : packets) {
        recorder.SetSortKey(random() % 16);
        ASSERT_NE(recorder.PushPacket(&packet), nullptr);
    }
    SortedListSlot slot;
    recorder.SortEntries(slot);
    const PacketEntry* sorted = slot.entries.load();
    const uint32_t count = slot.count.load();
    ASSERT_NE(sorted, nullptr);
    // 500 entries over eight nodes: seven links come along.
    EXPECT_EQ(count, 507u);
    std::vector<PacketEntry> real;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LE(sorted[i - 1].key, sorted[i].key);
        }
        if (sorted[i].packet != nullptr)
            real.push_back(sorted[i]);
    }
    ASSERT_EQ(real.size(), 500u);
    // Equal keys keep the order they were pushed in.
    for (size_t i = 1; i < real.size(); ++i)
        if (real[i - 1].key == real[i].key) {
            EXPECT_LT(real[i - 1].packet, real[i].packet) << i;
        }
}

TEST_F(GpuCommandListTest, AnEmptyRecorderPublishesNothing)
{
    SortedListSlot slot;
    slot.count = 5;
    recorder.SortEntries(slot);
    EXPECT_EQ(slot.entries.load(), nullptr);
    EXPECT_EQ(slot.count.load(), 0u);
}

class SmallCommandMemoryTest : public GpuCommandListTest {
protected:
    SmallCommandMemoryTest() : GpuCommandListTest(GpuCommandList::kBlockBytes + GpuCommandList::kNodeBytes) {}
};

TEST_F(SmallCommandMemoryTest, AFullHalfRefusesAndMarksTheFrame)
{
    ASSERT_NE(recorder.AllocatePacket(1, 16), nullptr);
    int packet = 0;
    ASSERT_NE(recorder.PushPacket(&packet), nullptr);
    EXPECT_FALSE(memory.Overflowed());
    // The block and the node fill the half: no second block, and no room to sort.
    EXPECT_EQ(recorder.AllocatePacket(1, GpuCommandList::kBlockBytes), nullptr);
    EXPECT_TRUE(memory.Overflowed());
    SortedListSlot slot;
    recorder.SortEntries(slot);
    EXPECT_EQ(slot.entries.load(), nullptr);
}

}  // namespace

namespace {

class NoRoomToSortTest : public GpuCommandListTest {
protected:
    // One packet block and one entry node fit, with less than the two nodes' room a sort needs.
    NoRoomToSortTest() : GpuCommandListTest(GpuCommandList::kBlockBytes + 2 * GpuCommandList::kNodeBytes) {}
};

TEST_F(NoRoomToSortTest, ASortWithoutRoomRaisesTheOverflowAndPublishesNothing)
{
    auto* packet = static_cast<uint8_t*>(recorder.AllocatePacket(7, 64));
    ASSERT_NE(packet, nullptr);
    std::memset(packet + 4, 0xAB, 60);
    for (uint64_t key = 0; key < 10; ++key) {
        recorder.SetSortKey(9 - key);
        ASSERT_NE(recorder.PushPacket(packet), nullptr);
    }
    ASSERT_FALSE(memory.Overflowed());
    SortedListSlot slot;
    slot.entries.store(reinterpret_cast<const PacketEntry*>(packet));  // a stale value to overwrite
    slot.count.store(99);
    recorder.SortEntries(slot);
    EXPECT_TRUE(memory.Overflowed());
    EXPECT_EQ(slot.entries.load(), nullptr);
    EXPECT_EQ(slot.count.load(), 0u);
    // Nothing was written over the recorded packet.
    for (uint32_t i = 4; i < 64; ++i)
        ASSERT_EQ(packet[i], 0xAB) << i;
}

}  // namespace
