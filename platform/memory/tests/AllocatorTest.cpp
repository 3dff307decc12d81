#include "platform/memory/AllocationCalls.h"
#include "platform/memory/Allocator.h"
#include "platform/memory/BlockAllocator.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches it; owns a small fixed region so that ownership questions have answers.
class RecordingAllocator : public Allocator {
public:
    RecordingAllocator()
    {
        m_regionBase = m_storage;
        m_regionSize = sizeof(m_storage);
    }
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override
    {
        lastSize = size;
        lastAlignment = alignment;
        infoWasCleared = info && *info == nullptr;
        return m_storage;
    }
    void Free(void* pointer, uint64_t) override
    {
        ++frees;
        lastFreed = pointer;
    }
    bool IsEmpty() override { return true; }
    uint64_t GetFreeBytes() override { return 0; }

    uint64_t lastSize = 0;
    uint64_t lastAlignment = 0;
    bool infoWasCleared = false;
    int frees = 0;
    void* lastFreed = nullptr;
    alignas(64) uint8_t m_storage[256];
};

}  // namespace

TEST(AllocationCallsTest, ZeroSizeGivesTheEmptyMarkerAndItsFreeIsIgnored)
{
    RecordingAllocator a;
    void* p = AllocateMemory(0, &a, 8);
    EXPECT_EQ(p, GetEmptyMarker());
    EXPECT_EQ(a.lastSize, 0u) << "the allocator is not touched";
    EXPECT_EQ(AllocateMemoryFor(0, &a, 8, &a), GetEmptyMarker());
    FreeMemory(p, 0, &a);
    FreeMemory(p, 0, nullptr);
    EXPECT_EQ(a.frees, 0);
    a.Terminate();
}

TEST(AllocationCallsTest, AlignmentFloorIsEight)
{
    struct Case {
        uint64_t asked, passed;
    } cases[] = {{0, 8}, {1, 8}, {4, 8}, {8, 8}, {16, 16}, {64, 64}};
    RecordingAllocator a;
    for (const Case& c : cases) {
        AllocateMemory(24, &a, c.asked);
        EXPECT_EQ(a.lastAlignment, c.passed) << "asked " << c.asked;
        EXPECT_TRUE(a.infoWasCleared);
    }
    // AllocateMemoryFor passes the alignment as given.
    AllocateMemoryFor(24, &a, 4, &a);
    EXPECT_EQ(a.lastAlignment, 4u);
    a.Terminate();
}

TEST(AllocationCallsTest, FreeWithoutAllocatorOfUnknownAddressIsIgnored)
{
    ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
    Allocator* system = GetSystemAllocator();
    ASSERT_NE(system, nullptr);
    void* held = AllocateMemory(4096, system, 16);
    ASSERT_NE(held, nullptr);
    const uint64_t freeBytes = system->GetFreeBytes();
    int local = 0;
    static uint8_t global[64];
    for (void* unknown : {static_cast<void*>(&local), static_cast<void*>(global)}) {
        ASSERT_EQ(FindOwningAllocator(unknown), nullptr);
        FreeMemory(unknown, 4, nullptr);  // nobody owns it: nothing happens
    }
    EXPECT_EQ(system->GetFreeBytes(), freeBytes) << "no allocator took the address for one of its blocks";
    EXPECT_EQ(FindOwningAllocator(held), system);
    void* next = AllocateMemory(4096, system, 16);
    EXPECT_NE(next, held) << "the held block is still in use";
    FreeMemory(next, 4096, system);
    FreeMemory(held, 4096, system);
    ShutdownMemorySystem();
}

TEST(AllocationCallsTest, CheckOwnerFlagRedirectsOnlyForeignPointers)
{
    RecordingAllocator a;
    a.SetFlags(kAllocatorCheckOwner);
    FreeMemory(a.m_storage + 8, 8, &a);
    EXPECT_EQ(a.frees, 1) << "an owned pointer goes to the named allocator";
    int foreign = 0;
    FreeMemory(&foreign, 4, &a);
    EXPECT_EQ(a.frees, 1) << "a pointer the allocator does not own is looked up, and nobody owns it";
    a.Terminate();
}

TEST(AllocatorTest, SecondInitializeIsRefusedAndChangesNothing)
{
    MallocAllocator backing;
    ASSERT_EQ(backing.Initialize(nullptr, 0, nullptr, nullptr), kResultOk);
    RecordingAllocator a;
    ASSERT_EQ(a.Initialize(nullptr, kLockOwned, nullptr, &backing), kResultOk);
    ASSERT_NE(a.GetLock(), nullptr);
    host::CriticalSection* lock = a.GetLock();
    EXPECT_EQ(a.Initialize(&backing, kLockNone, nullptr, &backing), kMemoryAlreadyInitialized);
    EXPECT_EQ(a.GetLock(), lock);
    EXPECT_EQ(a.GetPageSource(), nullptr);
    a.Terminate();
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_EQ(a.GetLock(), nullptr);
    EXPECT_EQ(backing.GetOutstandingBytes(), 0u) << "the owned lock went back to the backing allocator";
    backing.Terminate();
}

TEST(AllocatorTest, LockModes)
{
    MallocAllocator backing;
    ASSERT_EQ(backing.Initialize(nullptr, 0, nullptr, nullptr), kResultOk);
    host::CriticalSection external;
    struct Case {
        uint32_t mode;
        host::CriticalSection* external;
        bool expectLock;
    } cases[] = {{kLockOwned, nullptr, true}, {kLockNone, nullptr, false}, {kLockExternal, nullptr, false},
                 {kLockExternal, &external, true}};
    for (const Case& c : cases) {
        RecordingAllocator a;
        ASSERT_EQ(a.Initialize(nullptr, c.mode, c.external, &backing), kResultOk);
        EXPECT_EQ(a.GetLock() != nullptr, c.expectLock) << "mode " << c.mode;
        if (c.external) {
            EXPECT_EQ(a.GetLock(), c.external);
        }
        a.Terminate();
    }
    backing.Terminate();
}

TEST(AllocatorTest, BaseRefusalsAndDefaults)
{
    RecordingAllocator a;
    EXPECT_EQ(a.ResizeBlock(a.m_storage, 16, 0, 0), kMemoryNotSupported);
    EXPECT_EQ(a.AllocateRegion(1 << 26, 1 << 20, &a, nullptr), nullptr);
    EXPECT_EQ(a.CreateExpansion(64), nullptr);
    EXPECT_EQ(a.GetBlockInfo(nullptr), nullptr);
    EXPECT_TRUE(a.Owns(a.m_storage + 255));
    EXPECT_FALSE(a.Owns(a.m_storage + 256));
    a.FreeIfNotNull(nullptr, 0);
    EXPECT_EQ(a.frees, 0);
}

TEST(AllocatorTest, DestroyWithLiveReferencesReportsItsCode)
{
    ASSERT_EQ(InitializeResultLog(), kResultOk);
    auto* b = new RecordingAllocator();
    EXPECT_EQ(b->Release(), 1);  // the last release destroys without a report
    EXPECT_EQ(GetFirstRecordedResult(), 0);

    auto* a = new RecordingAllocator();
    a->AddRef();
    EXPECT_EQ(a->Release(), 2);
    a->AddRef();
    delete a;  // two references still held
    EXPECT_EQ(GetFirstRecordedResult(), kMemoryReferencesRemain);
    DestroyResultLog();
}

TEST(AllocatorTest, TerminateShutsDownWithoutDestroying)
{
    RecordingAllocator a;
    ASSERT_EQ(a.Initialize(nullptr, kLockNone, nullptr, nullptr), kResultOk);
    a.AddRef();  // somebody else still holds it
    a.Terminate();
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(a.Initialize(nullptr, kLockNone, nullptr, nullptr), kResultOk) << "may be set up again";
    a.Terminate();  // drops the last reference: shut down, never deleted
    EXPECT_EQ(a.ReferenceCount(), 0);
}

TEST(AllocatorTest, ReleaseGivesStorageBackToTheHolder)
{
    MallocAllocator holder;
    ASSERT_EQ(holder.Initialize(nullptr, 0, nullptr, nullptr), kResultOk);
    void* storage = AllocateMemory(sizeof(RecordingAllocator), &holder, 64);
    auto* a = new (storage) RecordingAllocator();
    a->SetHolder(&holder, sizeof(RecordingAllocator));
    EXPECT_GT(holder.GetOutstandingBytes(), 0u);
    a->Release();
    EXPECT_EQ(holder.GetOutstandingBytes(), 0u);
    holder.Terminate();
}

TEST(AllocatorRefTest, ForwardsToItsAllocator)
{
    RecordingAllocator a;
    AllocatorRef* ref = a.GetRef();
    EXPECT_EQ(ref->GetAllocator(), &a);
    ref->AllocateDefault(40, nullptr);
    EXPECT_EQ(a.lastAlignment, 8u);
    ref->Allocate(40, 64, nullptr);
    EXPECT_EQ(a.lastAlignment, 64u);
    ref->Free(a.m_storage, 40);
    EXPECT_EQ(a.frees, 1);
}

namespace {

// Each allocator class answers the record of the nearest class that declares one.
TEST(AllocatorTypeRecordTest, ClassesAnswerTheirNearestDeclaredRecord)
{
    BlockAllocator block;
    HeapAllocator heap;
    RegionHeapAllocator regionHeap;
    MallocAllocator malloc;
    struct Case {
        const Allocator* allocator;
        const RuntimeType* expected;
    };
    const Case cases[] = {
        {&block, &BlockAllocator::s_runtimeType},
        {&heap, &HeapAllocator::s_runtimeType},
        {&regionHeap, &HeapAllocator::s_runtimeType},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.allocator->GetRuntimeType(), c.expected);
        EXPECT_TRUE(IsKindOf(&Allocator::s_runtimeType, c.allocator));
        EXPECT_TRUE(IsKindOf(&RefCountedObject::s_runtimeType, c.allocator));
    }
    EXPECT_NE(&BlockAllocator::s_runtimeType, &Allocator::s_runtimeType);
    EXPECT_NE(&HeapAllocator::s_runtimeType, &Allocator::s_runtimeType);
    EXPECT_EQ(HeapAllocator::s_runtimeType.base, &Allocator::s_runtimeType) << "the range part declares no record";
    EXPECT_FALSE(IsKindOf(&BlockAllocator::s_runtimeType, &heap));
    EXPECT_FALSE(IsKindOf(&HeapAllocator::s_runtimeType, &malloc));
    EXPECT_EQ(heap.GetFreeBytes(), 0u) << "a fresh heap has no free list yet";
}

}  // namespace
