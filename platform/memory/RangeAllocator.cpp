#include "platform/memory/RangeAllocator.h"

#include <cstring>
#include <new>

#include "platform/core/Clock.h"
#include "platform/core/RoundUp.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/UsedList.h"

namespace {


struct BlockHeader {
    RangeDescriptor* descriptor;
    uint64_t committedSize;
    uint64_t unused[2];
};
static_assert(sizeof(BlockHeader) == kRangeHeaderSize);

BlockHeader* HeaderOf(const void* user)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(user) - kRangeHeaderSize);
}

}  // namespace

uint64_t RangeAllocator::AlignedSize(uint64_t size, uint64_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    return RoundUp(RoundUp(RoundUp(size, alignment) + kRangeHeaderSize, 32), alignment);
}

// --- descriptors ---

bool RangeAllocator::AddPoolBlock(uint32_t count, RangeDescriptor* descriptors)
{
    // Supplied descriptors need no allocation at all: the allocator may be its own backing.
    void* storage = descriptors ? &m_suppliedPool : AllocateMemoryFor(sizeof(PoolBlock), m_backing, 8, this);
    if (!storage)
        return false;
    auto* block = new (storage) PoolBlock{m_pool, descriptors, count, 0};
    if (!descriptors) {
        block->descriptors =
            static_cast<RangeDescriptor*>(AllocateMemoryFor(sizeof(RangeDescriptor) * count, m_backing, 0x4000, this));
        if (!block->descriptors) {
            FreeMemory(storage, sizeof(PoolBlock), m_backing);
            return false;
        }
        block->ownsArray = 1;
        std::memset(block->descriptors, 0, sizeof(RangeDescriptor) * count);
    }
    m_pool = block;
    for (uint32_t i = count; i-- > 0;)
        GiveSpare(&block->descriptors[i]);
    return true;
}

void RangeAllocator::ReleasePool()
{
    while (m_pool) {
        PoolBlock* block = m_pool;
        m_pool = block->next;
        if (block->ownsArray)
            FreeMemory(block->descriptors, sizeof(RangeDescriptor) * block->count, m_backing);
        if (block != &m_suppliedPool)
            FreeMemory(block, sizeof(PoolBlock), m_backing);
    }
    m_spareFirst = nullptr;
    m_spareCount = 0;
}

void RangeAllocator::GiveSpare(RangeDescriptor* d)
{
    uint32_t keep = d->flags & kRangeStatic;
    d->address = d->size = d->requestedSize = 0;
    d->offset = 0;
    d->flags = keep;
    d->higher = nullptr;
    d->lower = m_spareFirst;
    m_spareFirst = d;
    ++m_spareCount;
}

void RangeAllocator::GiveSpareCallback(RangeDescriptor* d, void* context)
{
    static_cast<RangeAllocator*>(context)->GiveSpare(d);
}

RangeDescriptor* RangeAllocator::TakeSpare()
{
    RangeDescriptor* d = m_spareFirst;
    if (!d)
        return nullptr;
    m_spareFirst = d->lower;
    d->lower = nullptr;
    --m_spareCount;
    return d;
}

void RangeAllocator::RefillSpares()
{
    if (m_spareCount >= 2 || m_descriptorTotal == 0 || m_growingPool)
        return;
    m_growingPool = true;  // the pool block may come from this very allocator
    uint32_t k = m_poolGrowths < 8 ? m_poolGrowths : 8;
    m_poolGrowths += 1;
    uint32_t base = m_descriptorTotal / 4 ? m_descriptorTotal / 4 : 1;
    for (;;) {
        uint32_t count = base << k;
        if (AddPoolBlock(count, nullptr)) {
            m_descriptorTotal += count;
            break;
        }
        if (k == 0)
            break;
        --k;
    }
    m_growingPool = false;
}

// --- configuration ---

Result RangeAllocator::SetupIndex(uint32_t descriptorCount, RangeDescriptor* descriptors)
{
    m_index.Reset(reinterpret_cast<uint64_t>(m_regionBase), m_regionSize);
    m_descriptorTotal = descriptorCount;
    if (descriptorCount == 0 || !AddPoolBlock(descriptorCount, descriptors))
        return kMemoryNoDescriptors;
    RangeDescriptor* whole = TakeSpare();
    whole->address = reinterpret_cast<uint64_t>(m_regionBase);
    whole->size = whole->requestedSize = m_regionSize;
    m_index.Insert(whole, GiveSpareCallback, this);
    m_freeBytes = m_regionSize;
    return kResultOk;
}

Result RangeAllocator::Configure(uint32_t descriptorCount, uint64_t regionSize, void* region,
                                 RangeDescriptor* descriptors, uint64_t regionAlignment)
{
    m_usedBytes = m_requestedBytes = m_freeBytes = 0;
    m_growthSize = regionSize;
    if (!region && m_pageSource) {
        region = AllocateMemoryFor(regionSize, m_pageSource, regionAlignment, this);
        if (!region)
            return kMemoryNoRegion;
        RegisterWithPageSource();
        m_rangeFlags |= 1;
    }
    if (!region)
        return kMemoryNoRegion;
    m_regionBase = static_cast<uint8_t*>(region);
    m_regionSize = regionSize;
    Result result = SetupIndex(descriptorCount, descriptors);
    if (Failed(result)) {
        if (m_rangeFlags & 1) {
            UnregisterFromPageSource();
            m_pageSource->FreeIfNotNull(region, regionSize);
            m_rangeFlags &= ~1u;
        }
        m_regionBase = nullptr;
        m_regionSize = 0;
    }
    return result;
}

Result RangeAllocator::ConfigureCommitted(uint32_t descriptorCount, uint64_t regionSize, void* region,
                                          uint64_t regionAlignment, uint64_t growthSize, uint64_t commitUnit)
{
    m_usedBytes = m_requestedBytes = m_freeBytes = 0;
    m_growthSize = growthSize ? growthSize : regionSize;
    m_commitUnit = commitUnit;
    if (!region && regionSize > 0) {
        if (!m_pageSource)
            return kMemoryNoRegion;
        region = m_pageSource->AllocateRegion(regionSize, regionAlignment > commitUnit ? regionAlignment : commitUnit,
                                              this, nullptr);
        if (!region)
            return kMemoryNoRegion;
        RegisterWithPageSource();
        m_rangeFlags |= 1;
    }
    m_regionBase = static_cast<uint8_t*>(region);
    m_regionSize = regionSize;
    auto giveBack = [&] {
        if (m_rangeFlags & 1) {
            UnregisterFromPageSource();
            m_pageSource->FreeRegion(region, regionSize);
            m_rangeFlags &= ~1u;
        }
        m_regionBase = nullptr;
        m_regionSize = 0;
    };
    void* storage = AllocateMemoryFor(sizeof(CommitTracker), m_backing, 8, this);
    if (!storage) {
        giveBack();
        return kMemoryOutOfMemory;
    }
    m_tracker = new (storage) CommitTracker();
    Result result = m_tracker->Setup(m_backing, reinterpret_cast<uint64_t>(region), regionSize, commitUnit);
    if (Succeeded(result))
        result = SetupIndex(descriptorCount, nullptr);
    if (Failed(result)) {
        m_tracker->Release(m_backing);
        m_tracker->~CommitTracker();
        FreeMemory(storage, sizeof(CommitTracker), m_backing);
        m_tracker = nullptr;
        ReleasePool();
        giveBack();
    }
    return result;
}

// --- allocation ---

void RangeAllocator::PushUsed(RangeDescriptor* d) { PushUsedDescriptor(m_usedFirst, m_usedCount, d); }

void RangeAllocator::RemoveUsed(RangeDescriptor* d) { RemoveUsedDescriptor(m_usedFirst, m_usedCount, d); }

void* RangeAllocator::Fit(RangeDescriptor* range, uint64_t size, uint64_t alignment, uint64_t aligned, bool topDown,
                          Result* failure)
{
    const uint64_t z = range->size;
    if (z < aligned)
        return nullptr;
    const uint64_t start = range->address;
    const uint64_t end = start + z;
    uint64_t u, blockStart = start, blockEnd = end;
    MemoryRange remainder{0, 0};
    if (topDown) {
        if (end - start < size)
            return nullptr;
        u = RoundDown(end - size, alignment);
        if (u < start + kRangeHeaderSize)
            return nullptr;
        if (u - kRangeHeaderSize - start > m_minLeadingSplit) {
            blockStart = u - kRangeHeaderSize;
            remainder = MemoryRange{start, blockStart - start};
        }
    } else {
        u = RoundUp(start + kRangeHeaderSize, alignment);
        if (u + size > end)
            return nullptr;
        if (end - (u + size) > m_minTrailingSplit) {
            blockEnd = u + size;
            remainder = MemoryRange{blockEnd, end - blockEnd};
        }
    }
    if (remainder.size && !m_spareFirst) {
        // No descriptor for the remainder: fail rather than lose track of it.
        *failure = kMemoryNoDescriptors;
        return nullptr;
    }
    m_index.Remove(range);
    m_freeBytes -= z;
    if (m_tracker) {
        Result result = m_tracker->CommitBlock(blockStart, blockEnd - blockStart);
        if (Failed(result)) {
            m_index.Insert(range, GiveSpareCallback, this);
            m_freeBytes += z;
            *failure = result;
            return nullptr;
        }
    }
    if (remainder.size) {
        RangeDescriptor* piece = TakeSpare();
        piece->address = remainder.address;
        piece->size = remainder.size;
        piece->requestedSize = 0;
        m_index.Insert(piece, GiveSpareCallback, this);
        m_freeBytes += remainder.size;
    }
    range->address = blockStart;
    range->size = blockEnd - blockStart;
    range->offset = static_cast<uint32_t>(u - blockStart);
    range->requestedSize = size;
    range->flags = (range->flags & kRangeStatic) | kRangeInUse | (topDown ? kRangeTopDown : 0);
    m_usedBytes += range->size;
    m_requestedBytes += size;
    PushUsed(range);
    BlockHeader* header = HeaderOf(reinterpret_cast<void*>(u));
    header->descriptor = range;
    header->committedSize = range->size;
    return reinterpret_cast<void*>(u);
}

void* RangeAllocator::AllocateOwn(uint64_t size, uint64_t alignment, void** info)
{
    if (!m_regionBase)
        return nullptr;
    RefillSpares();
    if (alignment == 0)
        alignment = 1;
    const uint64_t aligned = AlignedSize(size, alignment);
    const bool topDown = size >= m_topDownThreshold;
    RangeDescriptor* start;
    if (topDown) {
        start = m_index.Highest();
    } else {
        RangeDescriptor* binEntry = m_index.BinEntry(FreeRangeIndex::BinOf(aligned));
        start = binEntry && binEntry->size >= aligned ? binEntry : m_index.Lowest();
    }
    if (!start)
        return nullptr;
    Result failure = kResultOk;
    void* block = nullptr;
    for (RangeDescriptor* r = start; r && !block && Succeeded(failure); r = r->higher)
        block = Fit(r, size, alignment, aligned, topDown, &failure);
    for (RangeDescriptor* r = start->lower; r && !block && Succeeded(failure); r = r->lower)
        block = Fit(r, size, alignment, aligned, topDown, &failure);
    if (block && info)
        *info = HeaderOf(block)->descriptor;
    return block;
}

void* RangeAllocator::AllocateRange(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info)
{
    AllocatorLockScope lock(this);
    if (void* block = AllocateOwn(size, alignment, info))
        return block;
    return AllocateFromExpansions(size, alignment, useFor, owner, info);
}

void* RangeAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    void* block = AllocateRange(size, alignment, false, nullptr, info);
    if (!block && !(m_allocatorFlags & kAllocatorNoRetry) && TrimBeforeRetry())
        block = AllocateRange(size, alignment, false, nullptr, info);
    return block;
}

void* RangeAllocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    return AllocateRange(size, alignment, true, owner, info);
}

// --- free ---

bool RangeAllocator::FreeOwn(void* pointer)
{
    BlockHeader* header = HeaderOf(pointer);
    RangeDescriptor* d = header->descriptor;
    if (!d)
        return false;
    // A pointer that is not the user pointer of a block in use is left alone.
    if (!(d->flags & kRangeInUse) || d->address + d->offset != reinterpret_cast<uint64_t>(pointer))
        return false;
    header->descriptor = nullptr;
    if (m_tracker)
        m_tracker->ReleaseBlock(d->address, header->committedSize, m_usedCount < 2);
    m_usedBytes -= d->size;
    m_requestedBytes -= d->requestedSize;
    RemoveUsed(d);
    m_freeBytes += d->size;
    d->flags &= kRangeStatic;
    d->offset = 0;
    d->requestedSize = 0;
    m_index.Insert(d, GiveSpareCallback, this);
    return true;
}

void RangeAllocator::FreeRange(void* pointer, uint64_t size)
{
    AllocatorLockScope lock(this);
    if (!InOwnRegion(pointer))
        FreeIntoExpansion(pointer, size, nullptr);
    else
        FreeOwn(pointer);
}

void RangeAllocator::Free(void* pointer, uint64_t size)
{
    if (!pointer || ForwardFree(pointer, size))
        return;
    FreeRange(pointer, size);
}

void RangeAllocator::FreeIfNotNull(void* pointer, uint64_t size)
{
    if (pointer)
        FreeRange(pointer, size);
}

Result RangeAllocator::ResizeBlock(void* pointer, uint64_t newSize, uint64_t noCache, uint64_t)
{
    if (!m_tracker)
        return kMemoryNotSupported;
    {
        AllocatorLockScope lock(this);
        for (AllocatorLink* n = m_forwarding.first; n; n = n->next)
            if (n->owner->InOwnRegion(pointer))
                return kMemoryNotSupported;
        if (InOwnRegion(pointer)) {
            BlockHeader* header = HeaderOf(pointer);
            RangeDescriptor* d = header->descriptor;
            if (!d || !(d->flags & kRangeInUse))
                return kResultOk;
            uint64_t wanted = newSize + d->offset;
            uint64_t committed = wanted < d->size ? wanted : d->size;
            Result result = m_tracker->ResizeBlock(d->address, header->committedSize, committed, noCache != 0);
            if (Succeeded(result))
                header->committedSize = committed;
            return result;
        }
        if (Allocator* expansion = FindExpansion(pointer))
            return expansion->ResizeBlock(pointer, newSize, noCache, 0);
    }
    return kResultOk;
}

// --- growth and trim ---

Allocator* RangeAllocator::CreateExpansion(uint64_t minimumSize)
{
    void* storage = AllocateMemoryFor(sizeof(RangeAllocator), m_backing, 8, this);
    if (!storage)
        return nullptr;
    auto* expansion = static_cast<RangeAllocator*>(PrepareExpansion(new (storage) RangeAllocator(), sizeof(RangeAllocator)));
    if (!expansion)
        return nullptr;
    uint64_t size = m_growthSize;
    if (size < minimumSize + kRangeHeaderSize)
        size = RoundUp(minimumSize + kRangeHeaderSize, m_tracker ? (64ull << 20) : (1ull << 20));
    const uint32_t descriptors = m_descriptorTotal ? m_descriptorTotal : 64;
    Result result = m_tracker ? expansion->ConfigureCommitted(descriptors, size, nullptr, 0x4000, 0, 0x4000)
                              : expansion->Configure(descriptors, size, nullptr, nullptr, 0x4000);
    if (Failed(result)) {
        expansion->Release();
        return nullptr;
    }
    expansion->m_topDownThreshold = m_topDownThreshold;
    return expansion;
}

void RangeAllocator::Trim(bool force, bool reserved)
{
    AllocatorLockScope lock(this);
    if (m_tracker) {
        DecommitCache* cache = m_tracker->GetCache();
        if (force || (cache->GetCount() && GetClockTime() - cache->GetLastChangeTime() > kIdleClockUnits))
            m_tracker->Flush(nullptr);
    }
    ForEachExpansion([&](Allocator* e) { e->Trim(force, reserved); });
}

void RangeAllocator::Shutdown()
{
    {
        AllocatorLockScope lock(this);
        if (m_tracker) {
            m_tracker->Release(m_backing);
            m_tracker->~CommitTracker();
            FreeMemory(m_tracker, sizeof(CommitTracker), m_backing);
            m_tracker = nullptr;
            if (m_rangeFlags & 1) {
                UnregisterFromPageSource();
                m_pageSource->FreeRegion(m_regionBase, m_regionSize);
            }
        } else if (m_rangeFlags & 1) {
            UnregisterFromPageSource();
            m_pageSource->FreeIfNotNull(m_regionBase, m_regionSize);
        }
        m_rangeFlags &= ~1u;
        ReleasePool();
        m_usedFirst = nullptr;
        m_usedCount = 0;
        m_usedBytes = m_requestedBytes = m_freeBytes = 0;
        m_index.Reset(0, 1);
        m_regionBase = nullptr;
        m_regionSize = 0;
    }
    Allocator::Shutdown();
}
