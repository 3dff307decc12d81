#include "platform/memory/HeapAllocator.h"

#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "platform/core/Clock.h"
#include "platform/core/RoundUp.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

namespace {

// Owner cache sizing: classes up to kCachedBlockLimit bytes are cached, each holding up to
// kCacheBytesPerClass bytes (at least kMinCachedBlocks and at most kMaxCachedBlocks blocks).
constexpr uint64_t kCachedBlockLimit = 1024;
constexpr uint64_t kCacheBytesPerClass = 4096;
constexpr uint32_t kMinCachedBlocks = 4;
constexpr uint32_t kMaxCachedBlocks = 32;
}  // namespace

TORVALE_DEFINE_RUNTIME_TYPE(HeapAllocator, RangeAllocator);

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
    // Freed class blocks carry their address scrambled with this key in their second word, so a
    // second free of a block is seen without a search in the common case.
    m_ownerCache.markKey =
        (reinterpret_cast<uintptr_t>(this) * 0x9E3779B97F4A7C15ull) ^ static_cast<uintptr_t>(GetClockTime());
    SetupOwnerCache();
    return kResultOk;
}

void HeapAllocator::SetupOwnerCache()
{
    // The inline paths find a list and a unit without a division, and serve alignments up to 16
    // (class regions start on unit boundaries, blocks on granularity steps from there).
    const uint64_t unit = m_smallArea.GetUnitSize();
    if ((m_granularity & (m_granularity - 1)) != 0 || m_granularity < 16 || (unit & (unit - 1)) != 0 || unit < 16)
        return;
    const uint64_t listCount = m_classLimit / 16;
    auto* lists =
        static_cast<OwnerClassCache*>(AllocateMemoryFor(sizeof(OwnerClassCache) * listCount, m_backing, 16, this));
    if (!lists)
        return;  // the heap works without
    for (uint64_t i = 0; i < listCount; ++i) {
        const uint64_t b = (i + 1) * 16;
        uint64_t limit = 0;
        if (b % m_granularity == 0 && b <= kCachedBlockLimit) {  // a cached class's block size
            limit = kCacheBytesPerClass / b;
            if (limit < kMinCachedBlocks)
                limit = kMinCachedBlocks;
            if (limit > kMaxCachedBlocks)
                limit = kMaxCachedBlocks;
        }
        new (&lists[i]) OwnerClassCache{nullptr, static_cast<uint32_t>(limit), static_cast<uint32_t>(limit)};
    }
    m_ownerCache.classLimit = m_classLimit;
    m_ownerCache.stepMask = (m_granularity - 1) & ~uint64_t(15);
    m_ownerCache.unitShift = static_cast<uint32_t>(__builtin_ctzll(unit));
    m_ownerCache.areaBase = m_smallArea.GetRegionBase();
    m_ownerCache.areaBytes = m_smallArea.GetUnitCount() << m_ownerCache.unitShift;
    m_ownerCache.spans = m_smallArea.GetUnitSpans();
    m_ownerCache.lists = lists;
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

void HeapAllocator::SetOwnerThread()
{
    if (m_ownerCache.lists)
        m_ownerCache.owner.store(OwnerCache::CallingThreadToken(), std::memory_order_relaxed);
}

bool HeapAllocator::IsOwnedByCallingThread() const { return m_ownerCache.IsOwnedByCallingThread(); }

void HeapAllocator::ReleaseOwnerThread()
{
    if (!IsOwnedByCallingThread())
        return;
    std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
    FlushCacheLocked();
    m_ownerCache.owner.store(0, std::memory_order_relaxed);
}

uint32_t HeapAllocator::GetCachedBlockCount() const
{
    uint32_t total = 0;
    if (m_ownerCache.lists)
        for (uint64_t b = 16; b <= m_ownerCache.classLimit; b += 16)
            total += m_ownerCache.ListFor(b).limit - m_ownerCache.ListFor(b).room;
    return total;
}

uint64_t HeapAllocator::CountLiveBlocks()
{
    uint64_t live = GetUsedCount();
    ForEachExpansion([&live](Allocator* e) { live += static_cast<RangeAllocator*>(e)->GetUsedCount(); });
    std::shared_lock<host::SlimReaderWriterLock> lock(m_classLock);
    for (uint32_t k = 0; k < m_classCount; ++k) {
        BlockAllocator* c = m_classes[k];
        if (!c)
            continue;
        live += c->GetBlocksInUse();
        c->ForEachExpansion([&live](Allocator* e) { live += static_cast<BlockAllocator*>(e)->GetBlocksInUse(); });
    }
    return live - GetCachedBlockCount();
}

bool HeapAllocator::InCache(uint64_t blockSize, const void* pointer) const
{
    if (!m_ownerCache.lists || blockSize > m_ownerCache.classLimit)
        return false;
    for (void* block = m_ownerCache.ListFor(blockSize).head; block; block = static_cast<void**>(block)[0])
        if (block == pointer)
            return true;
    return false;
}

void HeapAllocator::FlushCacheLocked()
{
    if (!m_ownerCache.lists)
        return;
    for (uint64_t b = 16; b <= m_ownerCache.classLimit; b += 16) {
        OwnerClassCache& list = m_ownerCache.ListFor(b);
        void* block = list.head;
        list.head = nullptr;
        list.room = list.limit;
        while (block) {
            void* next = static_cast<void**>(block)[0];
            FreeClassBlockLocked(block, b);
            block = next;
        }
    }
}

void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment, void** info)
{
    const int32_t k = ClassOf(size, alignment);
    if (k < 0)
        return RangeAllocator::Allocate(size, alignment, info);
    if (IsOwnedByCallingThread()) {
        if (!m_ownerCache.IsReadyForCallingThread()) [[unlikely]]
            FlushOwnCache();
        if (void* block = OwnerCache::Pop(m_ownerCache.ListFor(uint64_t(k + 1) * m_granularity)))
            return block;
    }
    return AllocateClassBlock(k, alignment, info);
}

__attribute__((noinline)) void HeapAllocator::FlushOwnCache()
{
    // The request bit goes first: a request made during the flush is served by the next one.
    m_ownerCache.owner.store(OwnerCache::CallingThreadToken(), std::memory_order_relaxed);
    std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
    FlushCacheLocked();
}

__attribute__((noinline)) void* HeapAllocator::AllocateClassBlock(int32_t k, uint64_t alignment, void** info)
{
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
    if (result)
        static_cast<void**>(result)[1] = nullptr;  // no longer carries the freed mark
    m_lastUse = GetClockTime();
    return result;
}

void* HeapAllocator::AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info)
{
    return RangeAllocator::AllocateFor(size, alignment, owner, info);
}

bool HeapAllocator::FreeClassBlockLocked(void* pointer, uint64_t size)
{
    Allocator* owner = m_smallArea.FindOwner(pointer);
    if (!owner) {
        // An address in units no class holds is no block at all; the range part must not read
        // a block header there.
        return m_smallArea.Owns(pointer);
    }
    auto* area = static_cast<BlockAllocator*>(owner);
    const uint64_t b = area->GetBlockSize();
    const uint64_t entry = m_granularityShift ? (b - 1) >> m_granularityShift : (b - 1) / m_granularity;
    BlockAllocator* block = entry < m_classCount ? m_classes[entry] : nullptr;
    if (!block)
        return true;
    // Only the start of a block is freed: the class would free the block holding any other
    // address, and its real owner's later free would hand it out twice.
    const uint64_t offset = static_cast<uint64_t>(static_cast<uint8_t*>(pointer) - area->GetRegionBase());
    if (offset >= area->GetRegionSize() || offset % b != 0)
        return true;
    void** words = static_cast<void**>(pointer);
    // A second free of a block the owner holds in its cache is ignored, like a second free of a
    // block that is free in its class.
    if (reinterpret_cast<uintptr_t>(words[1]) == m_ownerCache.FreedMark(pointer) && IsOwnedByCallingThread() &&
        InCache(b, pointer))
        return true;
    words[1] = reinterpret_cast<void*>(m_ownerCache.FreedMark(pointer));
    const bool wasEmpty = block->IsEmpty();
    block->FreeInto(pointer, size, owner);
    if (!wasEmpty && block->IsEmpty())
        m_emptyClasses += 1;
    m_lastUse = GetClockTime();
    return true;
}

void HeapAllocator::Free(void* pointer, uint64_t size)
{
    if (!pointer)
        return;
    if (IsOwnedByCallingThread()) {
        if (!m_ownerCache.IsReadyForCallingThread()) [[unlikely]]
            FlushOwnCache();
        if (m_ownerCache.TryFree(pointer))
            return;
    }
    FreeLocked(pointer, size);
}

__attribute__((noinline)) void HeapAllocator::FreeLocked(void* pointer, uint64_t size)
{
    if (m_classes) {
        std::unique_lock<host::SlimReaderWriterLock> lock(m_classLock);
        if (FreeClassBlockLocked(pointer, size))
            return;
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
    // The owner's cache goes back to the classes first, so that classes it held become empty.
    // Another thread cannot touch the cache: it asks the owner, which flushes at its next call.
    if (m_ownerCache.lists) {
        if (IsOwnedByCallingThread()) {
            FlushOwnCache();
        } else {
            uintptr_t owner = m_ownerCache.owner.load(std::memory_order_relaxed);
            while (owner != 0 && !(owner & OwnerCache::kFlushRequested) &&
                   !m_ownerCache.owner.compare_exchange_weak(owner, owner | OwnerCache::kFlushRequested,
                                                        std::memory_order_relaxed)) {
            }
        }
    }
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
        // Cached blocks went with their class allocators.
        m_ownerCache.owner.store(0, std::memory_order_relaxed);
        if (m_ownerCache.lists)
            FreeMemory(m_ownerCache.lists, sizeof(OwnerClassCache) * (m_ownerCache.classLimit / 16), m_backing);
        m_ownerCache.lists = nullptr;
        m_ownerCache.classLimit = 0;
        m_ownerCache.areaBytes = 0;
        m_ownerCache.spans = nullptr;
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
