#include "platform/memory/CommitTracker.h"

#include <cstring>

#include "MemoryTestSupport.h"
#include "host/memory/VirtualMemory.h"
#include "platform/core/MemorySavingMode.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/RangeAllocator.h"

namespace {

constexpr uint64_t kUnit = 0x4000;

// A tracker over a reserved range of `Units` units.
template <uint64_t Units>
class TrackerFixture : public AllocatorFixture {
protected:
    void SetUp() override
    {
        AllocatorFixture::SetUp();
        ExchangeMemorySavingMode(0);
        m_base = static_cast<uint8_t*>(host::ReserveAddressSpace(kSize, nullptr));
        ASSERT_NE(m_base, nullptr);
        ASSERT_EQ(m_tracker.Setup(&m_backing, Address(0), kSize, kUnit), kResultOk);
        m_committedAtStart = GetCommittedBytes();
    }
    void TearDown() override
    {
        m_tracker.Release(&m_backing);
        EXPECT_EQ(GetCommittedBytes(), m_committedAtStart) << "release gives back everything the tracker committed";
        host::ReleaseAddressSpace(m_base, nullptr);
        ExchangeMemorySavingMode(0);
        AllocatorFixture::TearDown();
    }
    uint64_t Address(uint64_t units) const { return reinterpret_cast<uint64_t>(m_base) + units * kUnit; }
    bool Committed(uint64_t unit) const { return host::IsCommitted(m_base + unit * kUnit); }

    static constexpr uint64_t kSize = Units * kUnit;
    uint8_t* m_base = nullptr;
    CommitTracker m_tracker;
    uint64_t m_committedAtStart = 0;
};

using CommitTrackerTest = TrackerFixture<64>;
// 16 MiB: the cache limit is 4 MiB (256 units), so ranges of either side of it fit the region.
using LargeCommitTrackerTest = TrackerFixture<1024>;

}  // namespace

TEST_F(CommitTrackerTest, SharedUnitStaysUntilBothBlocksAreGone)
{
    // Two blocks ending and starting in unit 1.
    ASSERT_EQ(m_tracker.CommitBlock(Address(0), kUnit + 100), kResultOk);
    ASSERT_EQ(m_tracker.CommitBlock(Address(1) + 100, 2 * kUnit), kResultOk);
    EXPECT_EQ(m_tracker.GetUseCount(1), 2u);
    EXPECT_TRUE(Committed(0) && Committed(1) && Committed(2) && Committed(3));
    EXPECT_EQ(m_tracker.GetCommittedHere(), 4 * kUnit);
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(0), kUnit + 100, true), kResultOk);
    EXPECT_FALSE(Committed(0));
    EXPECT_TRUE(Committed(1)) << "still holds the other block's start";
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(1) + 100, 2 * kUnit, true), kResultOk);
    EXPECT_FALSE(Committed(1));
    EXPECT_EQ(m_tracker.GetCommittedHere(), 0u);
}

TEST_F(CommitTrackerTest, OneByteBlockCountsTwiceAndGoesToTheCache)
{
    ASSERT_EQ(m_tracker.CommitBlock(Address(5) + 10, 1), kResultOk);
    EXPECT_EQ(m_tracker.GetUseCount(5), 2u);
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(5) + 10, 1, false), kResultOk);
    EXPECT_EQ(m_tracker.GetUseCount(5), 0u);
    EXPECT_EQ(m_tracker.GetCache()->GetCount(), 1u) << "cached, not decommitted";
    EXPECT_TRUE(Committed(5));
    ASSERT_EQ(m_tracker.Flush(nullptr), kResultOk);
    EXPECT_FALSE(Committed(5));
    const uint8_t counter = m_tracker.GetChangeCounter();
    EXPECT_EQ(m_tracker.Flush(nullptr), kResultOk) << "nothing cached, no range";
    EXPECT_EQ(m_tracker.GetChangeCounter(), counter) << "an empty flush changes nothing";
}

TEST_F(CommitTrackerTest, CommitTakesCachedRangesBack)
{
    ASSERT_EQ(m_tracker.CommitBlock(Address(1), kUnit), kResultOk);
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(1), kUnit, false), kResultOk);
    ASSERT_EQ(m_tracker.GetCache()->GetCount(), 1u);
    const uint64_t before = GetCommittedBytes();
    ASSERT_EQ(m_tracker.Commit(Address(0), 4 * kUnit), kResultOk);
    EXPECT_EQ(m_tracker.GetCache()->GetCount(), 0u);
    EXPECT_EQ(GetCommittedBytes() - before, 3 * kUnit);
    for (uint64_t u = 0; u < 4; ++u)
        EXPECT_TRUE(Committed(u)) << u;
    m_tracker.Flush(nullptr);
}

TEST_F(CommitTrackerTest, CachedRangeLargerThanTheRequestGivesTheRestBack)
{
    ASSERT_EQ(m_tracker.CommitBlock(Address(2), 6 * kUnit), kResultOk);
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(2), 6 * kUnit, false), kResultOk);
    ASSERT_EQ(m_tracker.Commit(Address(4), kUnit), kResultOk);
    DecommitCache* cache = m_tracker.GetCache();
    EXPECT_EQ(cache->GetCount(), 2u) << "the parts below and above went back";
    EXPECT_EQ(cache->GetCachedBytes(), 5 * kUnit);
    m_tracker.Flush(nullptr);
}

TEST_F(CommitTrackerTest, MemoryPressureAndCacheLimits)
{
    DecommitCache* cache = m_tracker.GetCache();
    EXPECT_EQ(cache->GetLimit(), 4ull << 20) << "small regions: 4 MiB";
    struct Case {
        uint64_t region, limit;
    } limits[] = {{256ull << 20, 16ull << 20}, {32ull << 20, 4ull << 20}, {1ull << 30, 32ull << 20}};
    for (const Case& c : limits) {
        DecommitCache probe;
        probe.Setup(c.region, 0);
        EXPECT_EQ(probe.GetLimit(), c.limit) << c.region;
    }
    ExchangeMemorySavingMode(1);
    EXPECT_EQ(cache->Add(Address(0), 4ull << 20, false, 0), DecommitCache::kRefusedSize);
    ExchangeMemorySavingMode(0);
    EXPECT_EQ(cache->Add(Address(0), 4ull << 20, false, 0), 0) << "without pressure it is cached";
    cache->Clear(0);
}

TEST_F(CommitTrackerTest, CacheMergesNeighboursAndRefusesWhenFull)
{
    DecommitCache cache;
    cache.Setup(kSize, 0);
    EXPECT_EQ(cache.Add(Address(0), kUnit, false, 0), 0);
    EXPECT_EQ(cache.Add(Address(2), kUnit, false, 0), 0);
    EXPECT_EQ(cache.Add(Address(1), kUnit, false, 0), 0) << "bridges both";
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetRange(0).address, Address(0));
    EXPECT_EQ(cache.GetRange(0).size, 3 * kUnit);
    cache.Clear(0);
    for (uint64_t i = 0; i < DecommitCache::kCapacity; ++i)
        ASSERT_EQ(cache.Add(Address(0) + i * 2 * kUnit, kUnit, false, 0), 0);
    EXPECT_EQ(cache.Add(Address(0) + 200 * kUnit, kUnit, false, 0), DecommitCache::kRefusedFull);
    EXPECT_EQ(cache.Add(Address(1), kUnit, false, 0), 0) << "an adjacent range still merges";
}

TEST_F(CommitTrackerTest, ResizeCommitsAndReleasesTheDifference)
{
    ASSERT_EQ(m_tracker.CommitBlock(Address(0), kUnit), kResultOk);
    ASSERT_EQ(m_tracker.ResizeBlock(Address(0), kUnit, 4 * kUnit, false), kResultOk);
    EXPECT_TRUE(Committed(3));
    EXPECT_EQ(m_tracker.GetUseCount(3), 1u);
    EXPECT_EQ(m_tracker.GetUseCount(0), 1u);
    ASSERT_EQ(m_tracker.ResizeBlock(Address(0), 4 * kUnit, 2 * kUnit, true), kResultOk);
    EXPECT_FALSE(Committed(3));
    EXPECT_TRUE(Committed(1));
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(0), 2 * kUnit, true), kResultOk);
    EXPECT_EQ(m_tracker.GetCommittedHere(), 0u);
}

TEST_F(CommitTrackerTest, CommittedRangeAllocatorDecommitsTheLastBlockAtOnce)
{
    auto* range = new RangeAllocator();
    ASSERT_EQ(range->Initialize(nullptr, kLockOwned, nullptr, &m_backing), kResultOk);
    uint8_t* region = static_cast<uint8_t*>(host::ReserveAddressSpace(4ull << 20, nullptr));
    ASSERT_EQ(range->ConfigureCommitted(64, 4ull << 20, region, 0x4000, 0, kUnit), kResultOk);
    EXPECT_FALSE(host::IsCommitted(region));
    void* a = range->Allocate(100, 8, nullptr);
    void* b = range->Allocate(3 * kUnit, 8, nullptr);
    EXPECT_TRUE(host::IsCommitted(a));
    std::memset(b, 1, 3 * kUnit);
    range->Free(b, 0);  // two blocks in use before this free: cached
    EXPECT_GT(range->GetCommitTracker()->GetCache()->GetCount(), 0u);
    range->Free(a, 0);  // the last block: decommitted at once with the cache
    EXPECT_EQ(range->GetCommitTracker()->GetCache()->GetCount(), 0u);
    EXPECT_FALSE(host::IsCommitted(region));
    EXPECT_EQ(range->GetCommitTracker()->GetCommittedHere(), 0u);

    auto* c = static_cast<uint8_t*>(range->Allocate(4 * kUnit, kUnit, nullptr));
    ASSERT_TRUE(host::IsCommitted(c + 3 * kUnit));
    ASSERT_EQ(range->ResizeBlock(c, 100, 1, 0), kResultOk);  // shrink, no cache
    EXPECT_FALSE(host::IsCommitted(c + 3 * kUnit));
    ASSERT_EQ(range->ResizeBlock(c, 8 * kUnit, 0, 0), kResultOk);  // grows back to the block's size only
    EXPECT_TRUE(host::IsCommitted(c + 3 * kUnit));
    range->Free(c, 0);
    range->Release();
    host::ReleaseAddressSpace(region, nullptr);
}

TEST_F(LargeCommitTrackerTest, GiveBackRefusedForOnePieceDecommitsOnlyThatPiece)
{
    // Units 0-399 cached, then unit 300 committed out of the middle: the piece above (301-399)
    // goes back to the cache; the piece below (0-299) reaches the limit under memory pressure and
    // is refused, so only it is decommitted.
    ASSERT_EQ(m_tracker.CommitBlock(Address(0), 400 * kUnit), kResultOk);
    ASSERT_EQ(m_tracker.ReleaseBlock(Address(0), 400 * kUnit, false), kResultOk);
    DecommitCache* cache = m_tracker.GetCache();
    ASSERT_EQ(cache->GetCachedBytes(), 400 * kUnit);
    const uint64_t before = GetCommittedBytes();
    ExchangeMemorySavingMode(1);
    ASSERT_EQ(m_tracker.Commit(Address(300), kUnit), kResultOk);
    ExchangeMemorySavingMode(0);

    ASSERT_EQ(cache->GetCount(), 1u);
    EXPECT_EQ(cache->GetRange(0).address, Address(301));
    EXPECT_EQ(cache->GetCachedBytes(), 99 * kUnit);
    EXPECT_TRUE(Committed(300) && Committed(301) && Committed(399)) << "the accepted piece stays committed";
    EXPECT_FALSE(Committed(0) || Committed(299));
    EXPECT_EQ(before - GetCommittedBytes(), 300 * kUnit) << "each decommitted byte counted once";
    EXPECT_EQ(m_tracker.GetCommittedHere(), 100 * kUnit);

    // The cached piece is decommitted once more by the flush, and counted down only then.
    ASSERT_EQ(m_tracker.Flush(nullptr), kResultOk);
    EXPECT_EQ(before - GetCommittedBytes(), 399 * kUnit);
    EXPECT_EQ(m_tracker.GetCommittedHere(), kUnit);
    const MemoryRange last{Address(300), kUnit};
    ASSERT_EQ(m_tracker.Flush(&last), kResultOk);
    EXPECT_EQ(m_tracker.GetCommittedHere(), 0u);
}
