#include "platform/memory/UnitAllocator.h"

#include <cstring>
#include <new>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/BlockSpan.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/UsedList.h"

Result UnitAllocator::Configure(uint64_t regionSize, uint64_t unitSize, void* memory)
{
    if (unitSize == 0 || regionSize < unitSize)
        return kMemoryNoRegion;
    if (!memory) {
        memory = AllocateMemoryFor(regionSize, m_pageSource, unitSize, this);
        if (!memory)
            return kMemoryNoRegion;
        m_takenRegion = static_cast<uint8_t*>(memory);
        RegisterWithPageSource();
    }
    m_regionBase = static_cast<uint8_t*>(memory);
    m_regionSize = regionSize;
    m_growthSize = regionSize;
    m_unitSize = unitSize;
    m_unitShift = (unitSize & (unitSize - 1)) == 0 ? static_cast<uint32_t>(__builtin_ctzll(unitSize)) : 0;
    m_descriptorCount = static_cast<uint32_t>(regionSize / unitSize);
    m_descriptors = static_cast<UnitDescriptor*>(
        AllocateMemoryFor(sizeof(UnitDescriptor) * m_descriptorCount, m_backing, 0x4000, this));
    if (!m_descriptors) {
        if (m_takenRegion) {
            UnregisterFromPageSource();
            m_pageSource->FreeIfNotNull(m_takenRegion, regionSize);
            m_takenRegion = nullptr;
        }
        m_regionBase = nullptr;
        m_regionSize = 0;
        m_descriptorCount = 0;
        return ReportMemoryResult("UnitAllocator::Configure", kMemoryNoDescriptors);
    }
    std::memset(m_descriptors, 0, sizeof(UnitDescriptor) * m_descriptorCount);
    m_usedBytes = 0;
    m_usedFirst = nullptr;
    m_usedCount = 0;
    m_freeHint = m_freeLowest = m_freeHighest = nullptr;
    m_freeCount = 0;
    for (uint32_t i = 0; i < m_descriptorCount; ++i) {
        UnitDescriptor& d = m_descriptors[i];
        d.address = reinterpret_cast<uint64_t>(m_regionBase) + i * unitSize;
        d.requestedSize = d.size = unitSize;
        InsertFree(&d);
    }
    return kResultOk;
}

void UnitAllocator::InsertFree(UnitDescriptor* d)
{
    UnitDescriptor* at = m_freeHint;
    if (!at) {
        d->lower = d->higher = nullptr;
        m_freeLowest = m_freeHighest = m_freeHint = d;
        m_freeCount = 1;
        return;
    }
    // Walk from the hint to the place where d belongs.
    while (at->address < d->address && at->higher)
        at = at->higher;
    while (at->address > d->address && at->lower)
        at = at->lower;
    if (at->address < d->address) {  // d goes above `at`
        d->lower = at;
        d->higher = at->higher;
        if (at->higher)
            at->higher->lower = d;
        else
            m_freeHighest = d;
        at->higher = d;
    } else {  // d goes below `at`
        d->higher = at;
        d->lower = at->lower;
        if (at->lower)
            at->lower->higher = d;
        else
            m_freeLowest = d;
        at->lower = d;
    }
    ++m_freeCount;
    m_freeHint = d;
}

void UnitAllocator::RemoveFree(UnitDescriptor* d)
{
    if (d->lower)
        d->lower->higher = d->higher;
    else
        m_freeLowest = d->higher;
    if (d->higher)
        d->higher->lower = d->lower;
    else
        m_freeHighest = d->lower;
    if (m_freeHint == d)
        m_freeHint = d->higher ? d->higher : d->lower;
    d->lower = d->higher = nullptr;
    --m_freeCount;
}

void UnitAllocator::PushUsed(UnitDescriptor* d) { PushUsedDescriptor(m_usedFirst, m_usedCount, d); }

void UnitAllocator::RemoveUsed(UnitDescriptor* d) { RemoveUsedDescriptor(m_usedFirst, m_usedCount, d); }

UnitDescriptor* UnitAllocator::DescriptorOf(const void* pointer) const
{
    if (!InOwnRegion(pointer) || !m_descriptors)
        return nullptr;
    uint64_t index = UnitIndex(static_cast<const uint8_t*>(pointer) - m_regionBase);
    return index < m_descriptorCount ? &m_descriptors[index] : nullptr;
}

void* UnitAllocator::TakeRun(uint64_t size, void** info)
{
    if (!m_descriptors || m_freeCount == 0)
        return nullptr;
    uint64_t runLength = (size + m_unitSize - 1) / m_unitSize;
    if (runLength == 0)
        runLength = 1;
    if (runLength > m_freeCount || runLength > kUnitRunMask)
        return nullptr;
    const bool fromTop = 8 * m_unitSize < size;
    UnitDescriptor* first = nullptr;
    if (runLength == 1) {
        first = m_freeLowest;
    } else {
        for (UnitDescriptor* d = fromTop ? m_freeHighest : m_freeLowest; d; d = fromTop ? d->lower : d->higher) {
            int64_t index = d - m_descriptors;
            int64_t start = fromTop ? index - int64_t(runLength) + 1 : index;
            if (start < 0 || start + int64_t(runLength) > int64_t(m_descriptorCount))
                continue;
            bool free = true;
            for (uint64_t k = 0; k < runLength && free; ++k)
                free = !(m_descriptors[start + k].flags & kUnitInUse);
            if (free) {
                first = &m_descriptors[start];
                break;
            }
        }
    }
    if (!first)
        return nullptr;
    for (uint64_t k = 0; k < runLength; ++k) {
        UnitDescriptor* d = first + k;
        RemoveFree(d);
        d->flags = kUnitInUse;
        d->requestedSize = m_unitSize;
        PushUsed(d);
    }
    first->offset = 0;
    first->requestedSize = size;
    first->flags = kUnitInUse | static_cast<uint32_t>(runLength) | (fromTop ? kUnitFromTop : 0);
    m_usedBytes += runLength * m_unitSize;
    if (info)
        *info = first;
    return reinterpret_cast<void*>(first->address);
}

uint32_t UnitAllocator::FreeRun(void* pointer)
{
    UnitDescriptor* first = DescriptorOf(pointer);
    if (!first || m_usedBytes == 0 || !(first->flags & kUnitInUse))
        return 0;
    uint32_t runLength = first->flags & kUnitRunMask;
    if (runLength == 0)
        return 0;  // not the first unit of a run
    for (uint32_t k = 0; k < runLength; ++k) {
        UnitDescriptor* d = first + k;
        RemoveUsed(d);
        d->flags = 0;
        d->requestedSize = m_unitSize;
        InsertFree(d);
    }
    m_usedBytes -= uint64_t(runLength) * m_unitSize;
    return runLength;
}

void* UnitAllocator::AllocateUnits(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info)
{
    AllocatorLockScope lock(this);
    if (void* run = TakeRun(size, info))
        return run;
    return AllocateFromExpansions(size, alignment, useFor, owner, info);
}

void* UnitAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    return AllocateUnits(size, alignment, false, nullptr, info);
}

void* UnitAllocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    return AllocateUnits(size, alignment, true, owner, info);
}

void UnitAllocator::Free(void* pointer, uint64_t size)
{
    if (ForwardFree(pointer, size))
        return;
    FreeIfNotNull(pointer, size);
}

void UnitAllocator::FreeIfNotNull(void* pointer, uint64_t size)
{
    if (!pointer)
        return;
    AllocatorLockScope lock(this);
    if (InOwnRegion(pointer))
        FreeRun(pointer);
    else
        FreeIntoExpansion(pointer, size, nullptr);
}

bool UnitAllocator::IsEmpty() { return m_expansions.IsEmpty() && m_usedBytes == 0; }

void* UnitAllocator::GetBlockInfo(const void* pointer) { return DescriptorOf(pointer); }

Allocator* UnitAllocator::CreateExpansion(uint64_t minimumSize) { return CreateSizedExpansion(minimumSize, m_unitSize); }

Result UnitAllocator::ConfigureExpansion(Allocator* expansion, uint64_t regionSize)
{
    return static_cast<UnitAllocator*>(expansion)->Configure(regionSize, m_unitSize, nullptr);
}

void UnitAllocator::Shutdown()
{
    if (m_takenRegion) {
        UnregisterFromPageSource();
        if (m_givesBackByFreeRegion)
            m_pageSource->FreeRegion(m_takenRegion, m_regionSize);
        else
            m_pageSource->FreeIfNotNull(m_takenRegion, m_regionSize);
        m_takenRegion = nullptr;
    }
    m_regionBase = nullptr;
    if (m_descriptors) {
        FreeMemory(m_descriptors, sizeof(UnitDescriptor) * m_descriptorCount, m_backing);
        m_descriptors = nullptr;
    }
    m_descriptorCount = 0;
    m_usedBytes = 0;
    m_freeCount = 0;
    m_usedCount = 0;
    m_freeHint = m_freeLowest = m_freeHighest = m_usedFirst = nullptr;
    Allocator::Shutdown();
}

// --- SmallBlockArea ---

Result SmallBlockArea::Configure(uint64_t regionSize, uint64_t unitSize)
{
    if (unitSize == 0)
        return kMemoryNoRegion;
    m_unitCount = regionSize / unitSize;
    m_owners = static_cast<Allocator**>(AllocateMemoryFor(TableBytes(), m_backing, 0x4000, this));
    if (!m_owners)
        return kMemoryOutOfMemory;
    std::memset(m_owners, 0, TableBytes());
    m_spans = static_cast<BlockSpan*>(static_cast<void*>(m_owners + m_unitCount));
    for (uint64_t i = 0; i < m_unitCount; ++i)
        m_spans[i] = kEmptyBlockSpan;
    Result result = UnitAllocator::Configure(regionSize, unitSize, nullptr);
    if (Failed(result)) {
        FreeMemory(m_owners, TableBytes(), m_backing);
        m_owners = nullptr;
        m_spans = nullptr;
        m_unitCount = 0;
    }
    return result;
}

void SmallBlockArea::RecordOwner(void* run, uint64_t size, Allocator* owner)
{
    uint64_t first = (static_cast<uint8_t*>(run) - m_regionBase) / m_unitSize;
    uint64_t count = (size + m_unitSize - 1) / m_unitSize;
    const BlockSpan* given = owner ? owner->GetBlockSpan() : nullptr;
    BlockSpan span = kEmptyBlockSpan;
    if (given)
        span.Set(static_cast<uint8_t*>(run), given->bytes, given->blockSize);  // the run is the region
    for (uint64_t k = 0; k < count && first + k < m_unitCount; ++k) {
        m_owners[first + k] = owner;
        m_spans[first + k] = span;
    }
}

void SmallBlockArea::ClearOwner(void* run)
{
    uint64_t index = UnitIndex(static_cast<uint8_t*>(run) - m_regionBase);
    Allocator* owner = m_owners[index];
    while (index < m_unitCount && m_owners[index] == owner && owner) {
        m_owners[index] = nullptr;
        m_spans[index] = kEmptyBlockSpan;
        ++index;
    }
}

void* SmallBlockArea::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    void* run = UnitAllocator::AllocateFor(size, alignment, owner, info);
    if (run && InOwnRegion(run))
        RecordOwner(run, size, owner);
    return run;
}

void SmallBlockArea::FreeIfNotNull(void* pointer, uint64_t size)
{
    if (!pointer)
        return;
    AllocatorLockScope lock(this);
    if (InOwnRegion(pointer)) {
        if (FreeRun(pointer))
            ClearOwner(pointer);
    } else {
        FreeIntoExpansion(pointer, size, nullptr, true);
    }
}

Allocator* SmallBlockArea::FindOwner(const void* pointer)
{
    SmallBlockArea* area = this;
    if (!InOwnRegion(pointer)) {
        area = static_cast<SmallBlockArea*>(FindExpansion(pointer));
        if (!area)
            return nullptr;
    }
    uint64_t index = area->UnitIndex(static_cast<const uint8_t*>(pointer) - area->m_regionBase);
    return index < area->m_unitCount ? area->m_owners[index] : nullptr;
}

Allocator* SmallBlockArea::CreateExpansion(uint64_t minimumSize) { return CreateSizedExpansion(minimumSize, m_unitSize); }

Result SmallBlockArea::ConfigureExpansion(Allocator* expansion, uint64_t regionSize)
{
    return static_cast<SmallBlockArea*>(expansion)->Configure(regionSize, m_unitSize);
}

void SmallBlockArea::Shutdown()
{
    UnitAllocator::Shutdown();
    if (m_owners) {
        FreeMemory(m_owners, TableBytes(), m_backing);
        m_owners = nullptr;
        m_spans = nullptr;
    }
    m_unitCount = 0;
}
