#include "gpu/GpuBufferImpl.h"
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/commands/UploadRing.h"
#include "gpu/object/GpuResource.h"
#include "render/commands/GpuSlotPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

// A chunk source that makes plain buffer handles of the requested size and counts its calls.
struct ChunkSourceRecord {
    uint32_t calls = 0;
    uint32_t lastBytes = 0;
    bool refuse = false;
};

GpuResource* MakeTestChunk(void* context, const GpuSlotChunkRequest& request, GpuSlotPool&)
{
    auto* record = static_cast<ChunkSourceRecord*>(context);
    ++record->calls;
    record->lastBytes = request.bytes;
    if (record->refuse)
        return nullptr;
    GpuBufferDesc desc;
    desc.size = request.bytes;
    auto* buffer = NewGpuObject<GpuResource>(GpuObjectKind::kBuffer, 0);
    buffer->AttachImplementation(new GpuBufferImpl(buffer, desc));
    return buffer;
}

TEST(GpuSlotPoolTest, SizesOutsideOneToThirtyTwoUnitsAreRefused)
{
    struct Case {
        GpuSlotPool::Config config;
        uint32_t largest;
    };
    const Case cases[] = {{GpuSlotPool::kVisibilityPool, 2048},
                          {GpuSlotPool::kGroupTablePool, 1024},
                          {GpuSlotPool::kTransformPool, 6144}};
    for (const Case& c : cases) {
        ChunkSourceRecord source;
        GpuSlotPool pool(c.config, &MakeTestChunk, &source);
        EXPECT_EQ(pool.Allocate(0), -1);
        EXPECT_EQ(pool.Allocate(c.largest + 1), -1);
        EXPECT_EQ(pool.Allocate(0xFFFFFFFFu), -1);
        EXPECT_EQ(source.calls, 0u);
        EXPECT_EQ(pool.Allocate(c.largest), 0);
        EXPECT_EQ(source.lastBytes, c.config.ChunkBytes());
    }
    EXPECT_EQ(GpuSlotPool::kVisibilityPool.ChunkBytes(), 524288u);
    EXPECT_EQ(GpuSlotPool::kGroupTablePool.ChunkBytes(), 2097152u);
    EXPECT_EQ(GpuSlotPool::kTransformPool.ChunkBytes(), 12582912u);
}

TEST(GpuSlotPoolTest, SlotsFillCellsFromTheLowestIdUp)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kGroupTablePool, &MakeTestChunk, &source);
    // 3 units: 21 slots per cell.
    EXPECT_EQ(pool.Allocate(96), 0);
    EXPECT_EQ(pool.Allocate(65), 3);
    EXPECT_EQ(pool.Allocate(1), 64);  // another size takes the next cell
    for (int i = 2; i < 21; ++i)
        EXPECT_EQ(pool.Allocate(96), 3 * i);
    EXPECT_EQ(pool.ClassListSize(3), 0u);  // full: off its list
    EXPECT_EQ(pool.Allocate(96), 128);
    EXPECT_EQ(pool.ByteOffset(128), 128u * 32);
    EXPECT_EQ(pool.ChunkOf(128), pool.ChunkOf(0));
    EXPECT_EQ(source.calls, 1u);
}

TEST(GpuSlotPoolTest, ATwoSlotCellGoesBackToItsListThenToTheFreeCells)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kVisibilityPool, &MakeTestChunk, &source);
    const int32_t first = pool.Allocate(22 * 64);
    const int32_t second = pool.Allocate(22 * 64 - 63);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 22);
    EXPECT_EQ(pool.ClassListSize(22), 0u);
    EXPECT_EQ(pool.FreeCellCount(), 127u);
    pool.Free(first);
    EXPECT_EQ(pool.ClassListSize(22), 1u);
    EXPECT_EQ(pool.FreeCellCount(), 127u);
    pool.Free(second);
    EXPECT_EQ(pool.ClassListSize(22), 0u);
    EXPECT_EQ(pool.FreeCellCount(), 128u);
    // The cell serves another size now.
    EXPECT_EQ(pool.Allocate(32 * 64), 0);
    EXPECT_EQ(pool.Allocate(32 * 64), 32);
}

TEST(GpuSlotPoolTest, AFullChunkRefusesAlthoughTheSourceCouldGiveMore)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kVisibilityPool, &MakeTestChunk, &source);
    std::set<int32_t> slots;
    for (uint32_t i = 0; i < 2 * 128; ++i)
        slots.insert(pool.Allocate(2048));
    EXPECT_EQ(slots.size(), 256u);
    EXPECT_EQ(slots.count(-1), 0u);
    EXPECT_EQ(pool.Allocate(64), -1);
    EXPECT_EQ(source.calls, 1u);
    pool.Free(*slots.rbegin());
    EXPECT_EQ(pool.Allocate(64), -1);  // a half-used 32-unit cell serves only its size
    EXPECT_EQ(pool.Allocate(2048), *slots.rbegin());
}

TEST(GpuSlotPoolTest, ARefusingSourceLeavesThePoolEmpty)
{
    ChunkSourceRecord source;
    source.refuse = true;
    GpuSlotPool pool(GpuSlotPool::kTransformPool, &MakeTestChunk, &source);
    EXPECT_EQ(pool.Allocate(192), -1);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    GpuSlotPool sourceless(GpuSlotPool::kTransformPool, nullptr, nullptr);
    EXPECT_EQ(sourceless.Allocate(192), -1);
}

TEST(GpuSlotPoolTest, FreeIgnoresWhatThePoolDidNotHandOut)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kVisibilityPool, &MakeTestChunk, &source);
    pool.Free(5);  // no chunk yet
    pool.Free(-1);
    const int32_t a = pool.Allocate(3 * 64);
    const int32_t b = pool.Allocate(3 * 64);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 3);
    pool.Free(128 * 64);      // beyond the chunk
    pool.Free(0x7FFFFFFF);    // far beyond
    pool.Free(1);             // not a slot's start
    pool.Free(63);            // past the cell's last slot
    pool.Free(64);            // a cell not in use
    pool.Free(b);
    pool.Free(b);  // already free: slot a keeps its cell
    EXPECT_EQ(pool.FreeCellCount(), 127u);
    EXPECT_EQ(pool.Allocate(3 * 64), 3);
    EXPECT_EQ(pool.Allocate(3 * 64), 6);
    EXPECT_EQ(pool.Allocate(64), 64);  // the next cell, not slot a's
}

TEST(GpuSlotPoolTest, ThreadsAllocateAndFreeUnderTheLock)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kGroupTablePool, &MakeTestChunk, &source);
    std::vector<std::thread> threads;
    std::atomic<uint32_t> refusals{0};
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<int32_t> held;
            for (uint32_t i = 0; i < 2000; ++i) {
                const int32_t slot = pool.Allocate(32 * (1 + (i + t) % 32));
                if (slot < 0)
                    ++refusals;
                else
                    held.push_back(slot);
                if (held.size() > 40) {
                    pool.Free(held.front());
                    held.erase(held.begin());
                }
            }
            for (int32_t slot : held)
                pool.Free(slot);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(refusals.load(), 0u);
    EXPECT_EQ(pool.FreeCellCount(), 1024u);
    for (uint32_t b = 1; b <= 32; ++b)
        EXPECT_EQ(pool.ClassListSize(b), 0u) << b;
}

// A recorder with an upload ring of its own.
class UploadToBufferTest : public ::testing::Test {
protected:
    UploadToBufferTest() : commandBlock(2 * 64 * 1024)
    {
        base = static_cast<uint8_t*>(::operator new(size, std::align_val_t(256)));
        ring.base = &base;
        ring.size = &size;
        ring.position = &position;
        ring.startMarks = marks;
        ring.currentMark = &current;
        memory.Attach(commandBlock.data(), 64 * 1024);
        recorder.Reset();
        recorder.SetUploadRing(&ring);
    }
    ~UploadToBufferTest() override { ::operator delete(base, std::align_val_t(256)); }

    uint8_t* base = nullptr;
    uint32_t size = 256 * 1024;
    std::atomic<uint32_t> position{0};
    uint32_t marks[2] = {0, 0};
    uint32_t current = 0;
    UploadRing ring;
    std::vector<uint8_t> commandBlock;
    CommandMemory memory;
    GpuCommandList recorder{memory};
};

TEST_F(UploadToBufferTest, AnUploadRecordsACopyIntoTheChunkBuffer)
{
    ChunkSourceRecord source;
    GpuSlotPool pool(GpuSlotPool::kTransformPool, &MakeTestChunk, &source);
    const int32_t slot = pool.Allocate(2 * 192);
    const GpuSlotChunk* chunk = pool.ChunkOf(slot);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(recorder.UploadToBuffer(*chunk, 0, 0), nullptr);
    EXPECT_EQ(recorder.EntryCount(), 0u);
    void* bytes = recorder.UploadToBuffer(*chunk, pool.ByteOffset(slot), 384);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 8, 0u);
    EXPECT_GE(static_cast<uint8_t*>(bytes), base);
    EXPECT_LE(static_cast<uint8_t*>(bytes) + 384, base + size);
    ASSERT_EQ(recorder.EntryCount(), 1u);
    const auto* packet = reinterpret_cast<const CopyBufferRegionPacket*>(
        reinterpret_cast<const PacketEntry*>(memory.CurrentHalf() + memory.HalfSize() - 1024)->packet);
    EXPECT_EQ(packet->type, 33u);
    EXPECT_EQ(packet->destination, chunk->buffer->Implementation());
    EXPECT_EQ(packet->destinationOffset, pool.ByteOffset(slot));
    EXPECT_EQ(packet->byteCount, 384u);
    EXPECT_EQ(packet->sourceBytes, bytes);
}

}  // namespace
