#include "platform/memory/HeapAllocator.h"

#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "platform/core/Clock.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

namespace {
constexpr uint64_t RoundUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }
constexpr int64_t kIdleClockUnits = 299999;
}  // namespace

HeapAllocator::HeapAllocator() { m_lastUse = GetClockTime(); }

Result HeapAllocator::Configure(uint32_t descriptorCount, uint64_t regionSize, uint64_t classUnit, uint32_t unitCount,
                                uint64_t granularity, uint64_t classLimit)
{
    Result result = RangeAllocator::Configure(descriptorCount, regionSize, nullptr, nullptr, 0x4000);
    if (Failed(result))
        return result;
    return SetupClasses(classUnit, unitCount, granularity, classLimit);
}

Result HeapAllocator::ConfigureCommitted(uint32_t descriptorCount, uint64_t regionSize, uint64_t classUnit,
                                         uint32_t unitCount, uint64_t granularity, uint64_t classLimit, void* region,
                                         uint64_t regionAlignment, uint64_t growthSize, uint64_t commitUnit)
{
    Result result =
        RangeAllocator::ConfigureCommitted(descriptorCount, regionSize, region, regionAlignment, growthSize, commitUnit);
    if (Failed(result))
        return result;
    return SetupClasses(classUnit, unitCount, granularity, classLimit);
}

Result HeapAllocator::SetupClasses(uint64_t classUnit, uint32_t unitCount, uint64_t granularity, uint64_t classLimit)
{
    if (classUnit == 0 || granularity == 0 || classLimit < granularity)
        return kResultOk;
    std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
    m_smallArea.SetFlags(kAllocatorFixedGrowth | kAllocatorNotForwarded);
    Result result = m_smallArea.Initialize(this, kLockNone, nullptr, m_backing);
    if (Succeeded(result))
        result = m_smallArea.Configure(classUnit * unitCount, classUnit);
    if (Failed(result))
        return result;
    m_granularity = granularity;
    m_granularityShift =
        (granularity & (granularity - 1)) == 0 ? static_cast<uint32_t>(__builtin_ctzll(granularity)) : 0;
    m_classLimit = RoundUp(classLimit, granularity);
    m_classUnit = RoundUp(classUnit, granularity);
    m_classCount = static_cast<uint32_t>(m_classLimit / granularity);
    m_classes = static_cast<BlockAllocator**>(
        AllocateMemoryFor(sizeof(BlockAllocator*) * m_classCount, m_backing, 8, this));
    if (!m_classes) {
        m_classCount = 0;
        m_classLimit = 0;
        return kMemoryOutOfMemory;
    }
    std::memset(m_classes, 0, sizeof(BlockAllocator*) * m_classCount);
    return kResultOk;
}

int32_t HeapAllocator::ClassOf(uint64_t size, uint64_t alignment) const
{
    if (!m_classes)
        return -1;
    if (alignment == 0)
        alignment = 1;
    const bool powerOfTwo = (alignment & (alignment - 1)) == 0;
    const uint64_t c = powerOfTwo ? (size + alignment - 1) & ~(alignment - 1) : RoundUp(size, alignment);
    if (c > m_classLimit)
        return -1;
    // Class blocks are aligned to their unit at most: larger alignments go to the range part.
    if (alignment > m_granularity && m_classUnit % alignment != 0)
        return -1;
    if (c == 0)
        return 0;
    return static_cast<int32_t>(m_granularityShift ? (c - 1) >> m_granularityShift : (c - 1) / m_granularity);
}

uint64_t HeapAllocator::ClassRegionSize(uint64_t b) const
{
    const uint64_t unit = m_classUnit;
    if (b <= unit)
        return unit;
    return RoundUp(RoundUp(RoundUp(b, unit), b), unit);
}

BlockAllocator* HeapAllocator::CreateClass(uint32_t index)
{
    void* storage = AllocateMemoryFor(sizeof(BlockAllocator), m_backing, 8, this);
    if (!storage)
        return nullptr;
    auto* block = new (storage) BlockAllocator();
    block->SetHolder(m_backing, sizeof(BlockAllocator));
    block->SetFlags(kAllocatorNotForwarded);
    const uint64_t b = uint64_t(index + 1) * m_granularity;
    if (Failed(block->Initialize(&m_smallArea, kLockNone, nullptr, m_backing)) ||
        Failed(block->Configure(ClassRegionSize(b), b, nullptr, 0))) {
        block->Release();
        return nullptr;
    }
    return block;
}

void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    const int32_t k = ClassOf(size, alignment);
    if (k < 0)
        return RangeAllocator::Allocate(size, alignment, info);
    std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
    BlockAllocator* block = m_classes[k];
    if (!block) {
        block = CreateClass(static_cast<uint32_t>(k));
        if (!block)
            return nullptr;
        m_classes[k] = block;
    } else if (block->IsEmpty()) {
        m_emptyClasses -= 1;
    }
    void* result = block->Allocate(block->GetBlockSize(), alignment, info);
    if (!result && block->IsEmpty())
        m_emptyClasses += 1;
    m_lastUse = GetClockTime();
    return result;
}

void* HeapAllocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    return RangeAllocator::AllocateFor(size, alignment, owner, info);
}

void HeapAllocator::Free(void* pointer, uint64_t size)
{
    if (!pointer)
        return;
    if (m_classes) {
        std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
        if (Allocator* owner = m_smallArea.FindOwner(pointer)) {
            auto* area = static_cast<BlockAllocator*>(owner);
            const uint64_t last = area->GetBlockSize() - 1;
            const uint64_t entry = m_granularityShift ? last >> m_granularityShift : last / m_granularity;
            BlockAllocator* block = entry < m_classCount ? m_classes[entry] : nullptr;
            if (block) {
                const bool wasEmpty = block->IsEmpty();
                block->FreeInto(pointer, size, owner);
                if (!wasEmpty && block->IsEmpty())
                    m_emptyClasses += 1;
                m_lastUse = GetClockTime();
            }
            return;
        }
    }
    RangeAllocator::Free(pointer, size);
}

void HeapAllocator::FreeIfNotNull(void* pointer, uint64_t size) { RangeAllocator::FreeIfNotNull(pointer, size); }

void* HeapAllocator::GetBlockInfo(const void* pointer)
{
    if (!pointer)
        return nullptr;
    if (m_classes) {
        std::shared_lock<host::SlimReaderWriterLock> lock(m_classLock);
        if (Allocator* owner = m_smallArea.FindOwner(pointer))
            return owner->GetBlockInfo(pointer);
    }
    if (!Owns(pointer))
        return nullptr;
    Allocator* client = nullptr;
    {
        AllocatorLockScope lock(this);
        ForEachClient([&](Allocator* c) {
            if (!client && c->InOwnRegion(pointer))
                client = c;
        });
    }
    if (client)
        return client->RootOrSelf()->GetBlockInfo(pointer);
    return RangeAllocator::GetBlockInfo(pointer);
}

void HeapAllocator::Trim(bool force, bool reserved)
{
    if (m_emptyClasses) {
        std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
        const int64_t now = GetClockTime();
        if (m_emptyClasses && (force || now - m_lastUse > kIdleClockUnits)) {
            for (uint32_t i = 0; i < m_classCount && m_emptyClasses; ++i) {
                BlockAllocator* block = m_classes[i];
                if (block && block->IsEmpty()) {
                    m_classes[i] = nullptr;
                    block->Release();
                    m_emptyClasses -= 1;
                }
            }
            m_lastUse = now;
        }
    }
    RangeAllocator::Trim(force, reserved);
}

void HeapAllocator::Shutdown()
{
    if (m_classes) {
        std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
        for (uint32_t i = 0; i < m_classCount; ++i)
            if (m_classes[i])
                m_classes[i]->Release();
        FreeMemory(m_classes, sizeof(BlockAllocator*) * m_classCount, m_backing);
        m_classes = nullptr;
        m_classCount = 0;
        m_emptyClasses = 0;
    }
    m_smallArea.Terminate();
    RangeAllocator::Shutdown();
}

// --- RegionHeapAllocator ---

Result RegionHeapAllocator::ConfigureRegion(uint32_t descriptorCount, uint32_t regionUnits, uint32_t tag,
                                            uint64_t classUnit, uint32_t unitCount, uint64_t granularity,
                                            uint64_t classLimit, uint32_t growthUnits, uint64_t commitUnit)
{
    SetTag(tag);
    const uint64_t size = uint64_t(regionUnits) * kRegionUnit;
    void* region = m_pageSource ? m_pageSource->AllocateRegion(size, 1ull << 20, this, nullptr) : nullptr;
    if (!region)
        return kResultSystemObjectExists;
    m_pageRegion = static_cast<uint8_t*>(region);
    m_pageRegionSize = size;
    RegisterWithPageSource();
    m_heapCommitUnit = commitUnit;
    return ConfigureCommitted(descriptorCount, size, classUnit, unitCount, granularity, classLimit, region, 1ull << 20,
                              uint64_t(growthUnits) * kRegionUnit, commitUnit);
}

Allocator* RegionHeapAllocator::CreateExpansion(uint64_t minimumSize)
{
    Allocator* holder = GetDefaultSharedAllocator();
    if (!holder)
        holder = m_backing;
    void* storage = AllocateMemoryFor(sizeof(RegionHeapAllocator), holder, 8, this);
    if (!storage)
        return nullptr;
    auto* expansion = new (storage) RegionHeapAllocator();
    expansion->SetHolder(holder, sizeof(RegionHeapAllocator));
    expansion->m_root = m_root ? m_root : this;
    if (Failed(expansion->Initialize(m_pageSource, kLockNone, nullptr, GetSystemAllocator()))) {
        expansion->Release();
        return nullptr;
    }
    const uint64_t needed = minimumSize + kRangeHeaderSize;
    const uint32_t units = static_cast<uint32_t>(m_growthSize < needed ? (needed + kRegionUnit - 1) / kRegionUnit
                                                                       : m_growthSize / kRegionUnit);
    if (Failed(expansion->ConfigureRegion(1024, units, GetTag(), 0, 0, 0, 0, 0, m_heapCommitUnit))) {
        expansion->Release();
        return nullptr;
    }
    return expansion;
}

void RegionHeapAllocator::Shutdown()
{
    Allocator* pages = m_pageSource;
    HeapAllocator::Shutdown();
    if (m_pageRegion && pages) {
        m_pageSource = pages;
        UnregisterFromPageSource();
        m_pageSource = nullptr;
        pages->FreeRegion(m_pageRegion, m_pageRegionSize);
        m_pageRegion = nullptr;
        m_pageRegionSize = 0;
    }
}
