#include "platform/memory/UnitAllocator.h"

#include <vector>

#include "MemoryTestSupport.h"
#include "platform/memory/AllocationCalls.h"

namespace {

class UnitAllocatorTest : public AllocatorFixture {
protected:
    // A unit allocator over 16 units of 512 bytes, region from the page source.
    UnitAllocator* Make(uint64_t units = 16, Allocator* pageSource = nullptr)
    {
        auto* a = new UnitAllocator();
        EXPECT_EQ(a->Initialize(pageSource ? pageSource : &m_backing, kLockOwned, nullptr, &m_backing), kResultOk);
        EXPECT_EQ(a->Configure(units * 512, 512, nullptr), kResultOk);
        return a;
    }
    uint64_t UnitOf(UnitAllocator* a, void* p) { return (static_cast<uint8_t*>(p) - a->GetRegionBase()) / 512; }
};

}  // namespace

TEST_F(UnitAllocatorTest, RunLengthsAndPlacement)
{
    struct Case {
        uint64_t size;
        uint64_t units;
        bool fromTop;
    } cases[] = {{1, 1, false}, {512, 1, false}, {513, 2, false}, {4096, 8, false}, {4097, 9, true}};
    for (const Case& c : cases) {
        UnitAllocator* a = Make();
        void* info = nullptr;
        void* p = a->Allocate(c.size, 8, &info);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(a->GetUsedBytes(), c.units * 512) << c.size;
        auto* d = static_cast<UnitDescriptor*>(info);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->flags & kUnitRunMask, c.units);
        EXPECT_EQ((d->flags & kUnitFromTop) != 0, c.fromTop);
        EXPECT_EQ(d->requestedSize, c.size);
        EXPECT_EQ(UnitOf(a, p), c.fromTop ? 16 - c.units : 0) << c.size;
        EXPECT_EQ(a->GetBlockInfo(p), info);
        a->Free(p, c.size);
        EXPECT_TRUE(a->IsEmpty());
        a->Release();
    }
}

TEST_F(UnitAllocatorTest, FreedRunsSplitIntoSmallerRunsAndScatteredUnitsDoNotFormARun)
{
    UnitAllocator* a = Make(8);  // no page source growth: expansions come from the backing allocator
    void* run = a->Allocate(4 * 512, 8, nullptr);
    void* after = a->Allocate(512, 8, nullptr);
    ASSERT_EQ(UnitOf(a, run), 0u);
    ASSERT_EQ(UnitOf(a, after), 4u);
    a->Free(run, 0);
    void* one = a->Allocate(512, 8, nullptr);
    void* two = a->Allocate(1024, 8, nullptr);
    EXPECT_EQ(UnitOf(a, one), 0u);
    EXPECT_EQ(UnitOf(a, two), 1u) << "units of the freed run are taken individually";

    // Units 3, 5, 6, 7 are free: four free units but no run of four.
    EXPECT_EQ(a->GetFreeCount(), 4u);
    void* four = a->Allocate(4 * 512, 8, nullptr);
    ASSERT_NE(four, nullptr);
    EXPECT_FALSE(a->InOwnRegion(four)) << "served by an expansion";
    EXPECT_EQ(a->GetExpansionCount(), 1u);
    EXPECT_EQ(a->GetBlockInfo(four), nullptr);
    a->Free(four, 0);
    EXPECT_EQ(a->GetExpansionCount(), 0u) << "an emptied expansion is released at once";
    a->Release();
}

TEST_F(UnitAllocatorTest, ANewExpansionThatCannotServeTheRequestIsReleased)
{
    UnitAllocator* a = Make(8);
    const uint64_t outstanding = m_backing.GetOutstandingBytes();
    // One unit more than a run can hold: every expansion, however large, refuses it.
    const uint64_t tooLong = (uint64_t(kUnitRunMask) + 1) * 512;
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(a->Allocate(tooLong, 8, nullptr), nullptr);
        EXPECT_EQ(a->GetExpansionCount(), 0u) << "attempt " << attempt;
        EXPECT_EQ(m_backing.GetOutstandingBytes(), outstanding) << "the expansion's region and object went back";
    }
    void* fits = a->Allocate(512, 8, nullptr);
    EXPECT_NE(fits, nullptr);
    a->Free(fits, 0);
    a->Release();
}

TEST_F(UnitAllocatorTest, ForeignAndRepeatedFreesChangeNothing)
{
    UnitAllocator* a = Make();
    void* p = a->Allocate(700, 8, nullptr);
    int local = 0;
    a->Free(&local, 4);
    a->Free(static_cast<uint8_t*>(p) + 512, 0);  // second unit of the run: not a run start
    EXPECT_EQ(a->GetUsedBytes(), 1024u);
    void* other = a->Allocate(512, 8, nullptr);  // a run still in use, so the second free meets a non-empty allocator
    a->Free(p, 0);
    a->Free(p, 0);
    EXPECT_EQ(a->GetUsedBytes(), 512u);
    EXPECT_EQ(a->GetFreeCount(), 15u);
    a->Free(other, 0);
    EXPECT_EQ(a->GetUsedBytes(), 0u);
    EXPECT_EQ(a->GetFreeCount(), 16u);
    a->Release();
}

TEST_F(UnitAllocatorTest, WithoutPageSourceItNeverGrows)
{
    std::vector<uint8_t> memory(8 * 512);
    auto* a = new UnitAllocator();
    ASSERT_EQ(a->Initialize(nullptr, kLockOwned, nullptr, &m_backing), kResultOk);
    ASSERT_EQ(a->Configure(memory.size(), 512, memory.data()), kResultOk);
    EXPECT_EQ(a->Allocate(8 * 512, 8, nullptr), memory.data());
    EXPECT_EQ(a->Allocate(1, 8, nullptr), nullptr) << "exhausted";
    a->Release();
}

TEST_F(UnitAllocatorTest, SmallBlockAreaRecordsOwnersAcrossExpansions)
{
    auto* area = new SmallBlockArea();
    area->SetFlags(kAllocatorFixedGrowth | kAllocatorNotForwarded);
    ASSERT_EQ(area->Initialize(&m_backing, kLockNone, nullptr, &m_backing), kResultOk);
    ASSERT_EQ(area->Configure(4 * 512, 512), kResultOk);
    Allocator* ownerA = area;  // any distinct pointers serve as owners
    Allocator* ownerB = &m_backing;
    EXPECT_EQ(area->Allocate(512, 8, nullptr), nullptr) << "only served through AllocateFor";
    void* first = area->AllocateFor(1024, 512, ownerA, nullptr);
    void* second = area->AllocateFor(1024, 512, ownerB, nullptr);
    void* third = area->AllocateFor(512, 512, ownerA, nullptr);  // the area is full: an expansion
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(area->InOwnRegion(third));
    EXPECT_EQ(area->FindOwner(first), ownerA);
    EXPECT_EQ(area->FindOwner(static_cast<uint8_t*>(first) + 600), ownerA);
    EXPECT_EQ(area->FindOwner(second), ownerB);
    EXPECT_EQ(area->FindOwner(third), ownerA) << "recorded in the expansion";
    int local = 0;
    EXPECT_EQ(area->FindOwner(&local), nullptr);
    area->Free(first, 0);  // slot 9 does nothing for the area
    EXPECT_EQ(area->FindOwner(first), ownerA);
    area->FreeIfNotNull(first, 0);
    EXPECT_EQ(area->FindOwner(first), nullptr);
    EXPECT_EQ(area->FindOwner(second), ownerB) << "a neighbour of another owner keeps its entry";
    area->FreeIfNotNull(third, 0);
    EXPECT_EQ(area->GetExpansionCount(), 0u);
    area->FreeIfNotNull(second, 0);
    EXPECT_TRUE(area->IsEmpty());
    area->Release();
}
