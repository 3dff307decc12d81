#include "platform/memory/CommitTracker.h"

#include <cstring>

#include "host/memory/VirtualMemory.h"
#include "platform/core/Clock.h"
#include "platform/core/MemorySavingMode.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"

// --- DecommitCache ---

void DecommitCache::Setup(uint64_t regionSize, int64_t now)
{
    constexpr uint64_t kMin = 4ull << 20, kMax = 32ull << 20;
    uint64_t limit = regionSize / 16;
    m_limit = limit < kMin ? kMin : limit > kMax ? kMax : limit;
    m_cachedBytes = 0;
    m_count = 0;
    m_lastChangeTime = now;
}

void DecommitCache::RemoveAt(uint32_t i)
{
    m_ranges[i] = m_ranges[--m_count];
}

int32_t DecommitCache::Add(uint64_t address, uint64_t size, bool checkLimit, int64_t now)
{
    if (IsMemorySavingMode()) {
        if (size >= m_limit)
            return kRefusedSize;
        if (checkLimit && m_cachedBytes >= m_limit)
            return kRefusedLimit;
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        MemoryRange& r = m_ranges[i];
        if (r.address + r.size != address && r.address != address + size)
            continue;
        MemoryRange combined{r.address < address ? r.address : address, r.size + size};
        if (i + 1 == m_count) {
            r = combined;
        } else {
            // The grown range may now touch another entry: take it out and merge it on.
            RemoveAt(i);
            bool merged = false;
            for (uint32_t j = i; j < m_count && !merged; ++j) {
                MemoryRange& other = m_ranges[j];
                if (other.address + other.size == combined.address || other.address == combined.address + combined.size) {
                    other.address = other.address < combined.address ? other.address : combined.address;
                    other.size += combined.size;
                    merged = true;
                }
            }
            if (!merged)
                m_ranges[m_count++] = combined;
        }
        m_cachedBytes += size;
        m_lastChangeTime = now;
        return 0;
    }
    if (m_count == kCapacity)
        return kRefusedFull;
    m_ranges[m_count++] = MemoryRange{address, size};
    m_cachedBytes += size;
    m_lastChangeTime = now;
    return 0;
}

bool DecommitCache::TakeLowestOverlap(uint64_t address, uint64_t end, MemoryRange* taken, int64_t now)
{
    uint32_t best = kCapacity;
    for (uint32_t i = 0; i < m_count; ++i) {
        const MemoryRange& r = m_ranges[i];
        if (r.address < end && r.address + r.size > address && (best == kCapacity || r.address < m_ranges[best].address))
            best = i;
    }
    if (best == kCapacity)
        return false;
    *taken = m_ranges[best];
    RemoveAt(best);
    m_cachedBytes -= taken->size;
    m_lastChangeTime = now;
    return true;
}

void DecommitCache::Clear(int64_t now)
{
    m_count = 0;
    m_cachedBytes = 0;
    m_lastChangeTime = now;
}

// --- CommitTracker ---

Result CommitTracker::Setup(Allocator* backing, uint64_t base, uint64_t size, uint64_t unit)
{
    if (unit == 0)
        return ReportMemoryResult("CommitTracker::Setup", kMemoryOutOfMemory);
    m_base = base;
    m_size = size;
    m_unit = unit;
    m_unitCount = static_cast<uint32_t>((size + unit - 1) / unit);
    m_useCounts = static_cast<uint32_t*>(AllocateMemory(sizeof(uint32_t) * m_unitCount, backing, 8));
    void* cacheStorage = AllocateMemory(sizeof(DecommitCache), backing, 8);
    if (!m_useCounts || !cacheStorage) {
        FreeMemory(m_useCounts, sizeof(uint32_t) * m_unitCount, backing);
        FreeMemory(cacheStorage, sizeof(DecommitCache), backing);
        m_useCounts = nullptr;
        m_unitCount = 0;
        return ReportMemoryResult("CommitTracker::Setup", kMemoryOutOfMemory);
    }
    std::memset(m_useCounts, 0, sizeof(uint32_t) * m_unitCount);
    m_cache = new (cacheStorage) DecommitCache();
    m_cache->Setup(size, GetClockTime());
    m_lastChange = -1;
    m_committedHere = 0;
    return kResultOk;
}

void CommitTracker::Release(Allocator* backing)
{
    if (m_committedHere && m_size) {
        // Whatever is still committed (cached ranges, blocks never freed) goes back with the region.
        uint32_t error = 0;
        if (host::DecommitPages(reinterpret_cast<void*>(m_base), m_size, &error))
            AddCommittedBytes(-static_cast<int64_t>(m_committedHere));
        else
            ReportSystemError(error);
        m_committedHere = 0;
    }
    if (m_cache) {
        m_cache->~DecommitCache();
        FreeMemory(m_cache, sizeof(DecommitCache), backing);
        m_cache = nullptr;
    }
    if (m_useCounts)
        FreeMemory(m_useCounts, sizeof(uint32_t) * m_unitCount, backing);
    m_useCounts = nullptr;
    m_unitCount = 0;
}

void CommitTracker::BumpChangeCounter()
{
    uint64_t previous = m_lastChange == -1 ? m_changeCounter.load(std::memory_order_acquire) : uint64_t(m_lastChange);
    uint64_t next = (previous + 1) & 0xFF;
    m_changeCounter.store(next, std::memory_order_release);
    m_lastChange = static_cast<int32_t>(next);
}

Result CommitTracker::CommitSpan(uint64_t address, uint64_t size)
{
    uint32_t error = 0;
    if (!host::CommitPages(reinterpret_cast<void*>(address), size, &error)) {
        Result reported = ReportSystemError(error);
        return error == host::kErrorCommitmentLimit ? kMemoryOutOfMemory : reported;
    }
    return kResultOk;
}

Result CommitTracker::Decommit(uint64_t address, uint64_t size)
{
    Result result = DecommitRange(reinterpret_cast<void*>(address), size);
    if (Succeeded(result) && address && size)
        m_committedHere -= size;
    return result;
}

Result CommitTracker::OfferBack(const MemoryRange* ranges, uint32_t count)
{
    const int64_t now = GetClockTime();
    Result result = kResultOk;
    bool refused = false;
    for (uint32_t i = count; i-- > 0;) {
        if (!refused && m_cache->Add(ranges[i].address, ranges[i].size, false, now) == 0)
            continue;
        refused = true;
        Result r = Decommit(ranges[i].address, ranges[i].size);
        if (Failed(r) && Succeeded(result))
            result = r;
    }
    return result;
}

Result CommitTracker::Commit(uint64_t address, uint64_t size)
{
    constexpr uint32_t kMaxPieces = DecommitCache::kCapacity + 2;
    MemoryRange commitList[kMaxPieces];
    MemoryRange giveBack[2];
    MemoryRange takenList[DecommitCache::kCapacity];
    uint32_t commits = 0, gives = 0, taken = 0;
    const int64_t now = GetClockTime();

    uint64_t start = address, end = address + size;
    while (start < end) {
        MemoryRange cached;
        if (!m_cache->TakeLowestOverlap(start, end, &cached, now)) {
            commitList[commits++] = MemoryRange{start, end - start};
            break;
        }
        takenList[taken++] = cached;
        const uint64_t cachedEnd = cached.address + cached.size;
        if (cached.address > start)
            commitList[commits++] = MemoryRange{start, cached.address - start};
        if (cached.address < start)
            giveBack[gives++] = MemoryRange{cached.address, start - cached.address};
        if (cachedEnd > end) {
            giveBack[gives++] = MemoryRange{end, cachedEnd - end};
            break;
        }
        start = cachedEnd;
    }

    if (commits) {
        const uint64_t spanStart = commitList[0].address;
        const uint64_t spanEnd = commitList[commits - 1].address + commitList[commits - 1].size;
        Result result = CommitSpan(spanStart, spanEnd - spanStart);
        if (Failed(result)) {
            // The taken ranges are still committed: they go back where they came from.
            OfferBack(takenList, taken);
            BumpChangeCounter();
            return result;
        }
        uint64_t sum = 0;
        for (uint32_t i = 0; i < commits; ++i)
            sum += commitList[i].size;
        AddCommittedBytes(static_cast<int64_t>(sum));
        m_committedHere += sum;
    }
    BumpChangeCounter();
    if (gives) {
        Result result = OfferBack(giveBack, gives);
        BumpChangeCounter();
        if (Failed(result) && commits == 0)
            return result;
    }
    return kResultOk;
}

Result CommitTracker::CommitBlock(uint64_t start, uint64_t size)
{
    const uint32_t f = UnitOf(start);
    const uint32_t l = UnitOf(size ? start + size - 1 : start);
    if (f == l) {
        if (m_useCounts[f] == 0) {
            Result result = Commit(AddressOfUnit(f), m_unit);
            if (Failed(result))
                return result;
        }
    } else {
        const uint32_t from = f + (m_useCounts[f] != 0 ? 1 : 0);
        const uint32_t to = l - (m_useCounts[l] != 0 ? 1 : 0);
        if (from <= to) {
            Result result = Commit(AddressOfUnit(from), uint64_t(to - from + 1) * m_unit);
            if (Failed(result))
                return result;
        }
    }
    m_useCounts[f] += 1;
    m_useCounts[l] += 1;
    return kResultOk;
}

Result CommitTracker::Flush(const MemoryRange* range)
{
    if (m_cache->GetCount() == 0 && !range)
        return kResultOk;
    Result result = kResultOk;
    if (range)
        result = Decommit(range->address, range->size);
    if (Succeeded(result)) {
        for (uint32_t i = 0; i < m_cache->GetCount(); ++i) {
            const MemoryRange& r = m_cache->GetRange(i);
            result = Decommit(r.address, r.size);
            if (Failed(result))
                break;
        }
    }
    BumpChangeCounter();
    m_cache->Clear(GetClockTime());
    return result;
}

Result CommitTracker::ReleaseUnits(uint32_t first, uint32_t last, bool noCache, bool flushOnRefusal)
{
    MemoryRange range{AddressOfUnit(first), uint64_t(last - first + 1) * m_unit};
    if (noCache)
        return Flush(&range);
    int32_t refusal = m_cache->Add(range.address, range.size, true, GetClockTime());
    if (refusal == 0) {
        BumpChangeCounter();
        return kResultOk;
    }
    if (flushOnRefusal)
        return Flush(&range);
    return Decommit(range.address, range.size);
}

Result CommitTracker::ReleaseBlock(uint64_t start, uint64_t committedSize, bool noCache)
{
    const uint32_t f = UnitOf(start);
    const uint32_t l = UnitOf(committedSize ? start + committedSize - 1 : start);
    m_useCounts[f] -= 1;
    m_useCounts[l] -= 1;
    if (f == l) {
        if (m_useCounts[f] != 0)
            return kResultOk;
        return ReleaseUnits(f, f, noCache, true);
    }
    const uint32_t from = f + (m_useCounts[f] != 0 ? 1 : 0);
    const uint32_t to = l - (m_useCounts[l] != 0 ? 1 : 0);
    if (from > to)
        return kResultOk;
    return ReleaseUnits(from, to, noCache, false);
}

Result CommitTracker::ResizeBlock(uint64_t start, uint64_t oldCommitted, uint64_t newCommitted, bool noCache)
{
    const uint32_t e = UnitOf(oldCommitted ? start + oldCommitted - 1 : start);
    const uint32_t k = UnitOf(newCommitted ? start + newCommitted - 1 : start);
    if (k == e)
        return kResultOk;
    if (k < e) {
        m_useCounts[k] += 1;
        m_useCounts[e] -= 1;
        const uint32_t to = e - (m_useCounts[e] != 0 ? 1 : 0);
        if (k + 1 > to)
            return kResultOk;
        MemoryRange range{AddressOfUnit(k + 1), uint64_t(to - k) * m_unit};
        if (noCache)
            return Flush(&range);
        int32_t refusal = m_cache->Add(range.address, range.size, true, GetClockTime());
        if (refusal == 0)
            return kResultOk;
        if (refusal == DecommitCache::kRefusedSize)
            return Decommit(range.address, range.size);
        return Flush(&range);
    }
    const uint32_t to = k - (m_useCounts[k] != 0 ? 1 : 0);
    if (e + 1 <= to) {
        Result result = Commit(AddressOfUnit(e + 1), uint64_t(to - e) * m_unit);
        if (Failed(result))
            return result;
    }
    m_useCounts[k] += 1;
    m_useCounts[e] -= 1;
    return kResultOk;
}
