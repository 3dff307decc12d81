#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/UploadRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A ring over its own 256-aligned block with recorded overflow requests, and a recorder on it.
class UploadMemoryTest : public ::testing::Test {
protected:
    explicit UploadMemoryTest(uint32_t ringSize = 256 * 1024) : size(ringSize)
    {
        base = static_cast<uint8_t*>(::operator new(size, std::align_val_t(256)));
        ring.base = &base;
        ring.size = &size;
        ring.position = &position;
        ring.startMarks = marks;
        ring.currentMark = &current;
        ring.overflow = [](void* context, uint32_t bytes) -> uint8_t* {
            auto* self = static_cast<UploadMemoryTest*>(context);
            std::lock_guard<std::mutex> lock(self->overflowLock);
            self->overflowRequests.push_back(bytes);
            if (!self->overflowServes)
                return nullptr;
            self->overflowBlocks.emplace_back(new uint8_t[bytes]);
            return self->overflowBlocks.back().get();
        };
        ring.overflowContext = this;
        commandBlock.resize(2 * 64 * 1024);
        memory.Attach(commandBlock.data(), 64 * 1024);
        recorder.SetUploadRing(&ring);
        recorder.Reset();
    }
    ~UploadMemoryTest() override { ::operator delete(base, std::align_val_t(256)); }

    uint8_t* base = nullptr;
    uint32_t size;
    std::atomic<uint32_t> position{0};
    uint32_t marks[2] = {};
    uint32_t current = 0;
    UploadRing ring;
    bool overflowServes = true;
    std::mutex overflowLock;
    std::vector<uint32_t> overflowRequests;
    std::vector<std::unique_ptr<uint8_t[]>> overflowBlocks;
    std::vector<uint8_t> commandBlock;
    CommandMemory memory;
    GpuCommandList recorder{memory};
};

TEST_F(UploadMemoryTest, TheFirstRequestOfAFrameTakesAChunkAndSmallOnesFollowIt)
{
    auto* first = static_cast<uint8_t*>(recorder.AllocateUploadMemory(10, 8));
    EXPECT_EQ(first, base);
    EXPECT_EQ(position.load(), GpuCommandList::kUploadChunkBytes);
    // 10 bytes became 16: the next one follows at once; alignment 256 then skips to 256.
    EXPECT_EQ(recorder.AllocateUploadMemory(8, 8), first + 16);
    EXPECT_EQ(recorder.AllocateUploadMemory(4, 256), first + 256);
    EXPECT_EQ(position.load(), GpuCommandList::kUploadChunkBytes);

    // The next frame's first request takes a new chunk even though this one has room.
    recorder.Reset();
    EXPECT_EQ(recorder.AllocateUploadMemory(8, 8), base + GpuCommandList::kUploadChunkBytes);
}

TEST_F(UploadMemoryTest, RequestsOf4096RoundedBytesGoStraightToTheRing)
{
    struct Case {
        uint64_t size;
        bool direct;
    } cases[] = {{4088, false}, {4089, true}, {4096, true}, {100000, true}};
    for (const Case& c : cases) {
        recorder.Reset();
        position = 0;
        auto* p = static_cast<uint8_t*>(recorder.AllocateUploadMemory(c.size, 256));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
        const uint64_t size8 = (c.size + 7) & ~uint64_t{7};
        EXPECT_EQ(position.load(), c.direct ? size8 + 256 : GpuCommandList::kUploadChunkBytes) << c.size;
    }
    // A direct request leaves the chunk alone: the small one after it still comes from the chunk.
    recorder.Reset();
    position = 0;
    auto* small = static_cast<uint8_t*>(recorder.AllocateUploadMemory(8, 8));
    recorder.AllocateUploadMemory(8192, 8);
    EXPECT_EQ(recorder.AllocateUploadMemory(8, 8), small + 8);
}

TEST_F(UploadMemoryTest, AChunkTooShortForTheRequestIsAbandoned)
{
    auto* first = static_cast<uint8_t*>(recorder.AllocateUploadMemory(4080, 8));
    for (int i = 1; i < 8; ++i)
        recorder.AllocateUploadMemory(4080, 8);
    // 128 bytes left: 32 more leave 96, too few for a request of 104 (rounded from 100): it gets
    // a new chunk and the rest is lost.
    EXPECT_EQ(recorder.AllocateUploadMemory(32, 8), first + GpuCommandList::kUploadChunkBytes - 128);
    EXPECT_EQ(recorder.AllocateUploadMemory(100, 8), first + GpuCommandList::kUploadChunkBytes);
    // A request that fits exactly stays in the chunk.
    recorder.Reset();
    auto* second = static_cast<uint8_t*>(recorder.AllocateUploadMemory(4080, 8));
    for (int i = 1; i < 8; ++i)
        recorder.AllocateUploadMemory(4080, 8);
    recorder.AllocateUploadMemory(24, 8);
    EXPECT_EQ(recorder.AllocateUploadMemory(104, 8), second + GpuCommandList::kUploadChunkBytes - 104);
}

TEST_F(UploadMemoryTest, AFullRingGoesToTheOverflowBlocksAndFailsWhenTheyRefuse)
{
    // The frame before started at 64 KiB: this frame (from 0) may not reach into it.
    marks[0] = 0;
    marks[1] = 65536;
    current = 0;
    EXPECT_EQ(TakeUploadRing(ring, 65536), base);
    EXPECT_TRUE(overflowRequests.empty());
    uint8_t* beyond = TakeUploadRing(ring, 16);
    ASSERT_NE(beyond, nullptr);
    EXPECT_TRUE(beyond < base || beyond >= base + size);
    ASSERT_EQ(overflowRequests.size(), 1u);
    EXPECT_EQ(overflowRequests[0], 16u);
    EXPECT_EQ(position.load(), 65536u);  // the refused take was given back
    overflowServes = false;
    recorder.Reset();
    EXPECT_EQ(recorder.AllocateUploadMemory(16, 8), nullptr);
}

TEST_F(UploadMemoryTest, ARangeAcrossTheRingsEndIsDroppedAndTakenFromTheStart)
{
    // This frame started at 192 KiB, the one before at 64 KiB: it may wrap up to 64 KiB.
    marks[0] = 65536;
    marks[1] = 196608;
    current = 1;
    position = size - 1000;
    // The range across the end is abandoned; the take after it lies past the end, which is the
    // ring's start again.
    uint8_t* p = TakeUploadRing(ring, 4096);
    EXPECT_EQ(p, base + 3096);
    EXPECT_EQ(position.load(), size - 1000 + 2 * 4096);
    EXPECT_EQ(TakeUploadRing(ring, 16), base + 3096 + 4096);
    // Up to the earlier frame's start (64 KiB past the wrap) and no further.
    const uint32_t rest = size + 65536 - position.load();
    EXPECT_EQ(TakeUploadRing(ring, rest), base + 3096 + 4096 + 16);
    EXPECT_TRUE(overflowRequests.empty());
    TakeUploadRing(ring, 8);
    EXPECT_EQ(overflowRequests.size(), 1u);
}

class LargeUploadMemoryTest : public UploadMemoryTest {
protected:
    LargeUploadMemoryTest() : UploadMemoryTest(8u << 20) {}
};

TEST_F(LargeUploadMemoryTest, RecordersOnManyThreadsGetDisjointMemory)
{
    constexpr int kThreads = 8;
    constexpr int kRequests = 2000;
    std::vector<std::unique_ptr<GpuCommandList>> recorders;
    for (int t = 0; t < kThreads; ++t) {
        recorders.emplace_back(new GpuCommandList(memory));
        recorders.back()->SetUploadRing(&ring);
        recorders.back()->Reset();
    }
    std::vector<std::vector<std::pair<uintptr_t, uintptr_t>>> ranges(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                const uint32_t bytes = 8 + (i * 37 + t * 11) % 120;
                auto* p = static_cast<uint8_t*>(recorders[t]->AllocateUploadMemory(bytes, 8));
                ASSERT_NE(p, nullptr);
                std::memset(p, t, bytes);
                ranges[t].push_back({reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + bytes});
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<std::pair<uintptr_t, uintptr_t>> all;
    for (int t = 0; t < kThreads; ++t) {
        for (const auto& [begin, end] : ranges[t])
            for (uintptr_t a = begin; a < end; ++a)
                ASSERT_EQ(*reinterpret_cast<uint8_t*>(a), t);
        all.insert(all.end(), ranges[t].begin(), ranges[t].end());
    }
    EXPECT_TRUE(overflowRequests.empty());
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LE(all[i - 1].second, all[i].first);
}

}  // namespace
