#include <bit>

#include "platform/memory/RangeAllocator.h"

int32_t FreeRangeIndex::BinOf(uint64_t s)
{
    if (s < 32)
        return -1;
    if (s <= 4096)
        return static_cast<int32_t>(std::bit_width(s / 32)) - 1;
    if (s < 16384)
        return 8 + static_cast<int32_t>((s - 4096) / 2048);
    if (s < 32768)
        return 14 + static_cast<int32_t>((s - 16384) / 4096);
    if (s < 131072)
        return 18 + static_cast<int32_t>((s - 32768) / 16384);
    if (s < 262144)
        return 24 + static_cast<int32_t>((s - 131072) / 32768);
    if (s < 524288)
        return 28 + static_cast<int32_t>((s - 262144) / 65536);
    return -1;
}

void FreeRangeIndex::Reset(uint64_t base, uint64_t regionSize)
{
    *this = FreeRangeIndex();
    m_base = base;
    m_bucketWidth = regionSize / kBuckets;
    if (m_bucketWidth == 0)
        m_bucketWidth = 1;
}

uint32_t FreeRangeIndex::BucketOf(uint64_t address) const
{
    uint64_t bucket = (address - m_base) / m_bucketWidth;
    return bucket < kBuckets ? static_cast<uint32_t>(bucket) : kBuckets - 1;
}

void FreeRangeIndex::EnterBin(RangeDescriptor* r)
{
    int32_t bin = BinOf(r->size);
    if (bin >= 0 && (!m_bins[bin] || r->address < m_bins[bin]->address))
        m_bins[bin] = r;
}

void FreeRangeIndex::LeaveBin(RangeDescriptor* r, int32_t bin)
{
    if (bin < 0 || m_bins[bin] != r)
        return;
    RangeDescriptor* next = nullptr;
    for (RangeDescriptor* x = r->higher; x; x = x->higher) {
        int32_t other = BinOf(x->size);
        if (other == bin) {
            next = x;
            break;
        }
        if (other >= 0 && !m_bins[other])
            m_bins[other] = x;
    }
    m_bins[bin] = next;
}

void FreeRangeIndex::LinkBetween(RangeDescriptor* r, RangeDescriptor* lower, RangeDescriptor* higher)
{
    r->lower = lower;
    r->higher = higher;
    if (lower)
        lower->higher = r;
    else
        m_lowest = r;
    if (higher)
        higher->lower = r;
    else
        m_highest = r;
    ++m_count;
    m_hint = r;
    m_buckets[BucketOf(r->address)] = r;
}

void FreeRangeIndex::Unlink(RangeDescriptor* r)
{
    if (r->lower)
        r->lower->higher = r->higher;
    else
        m_lowest = r->higher;
    if (r->higher)
        r->higher->lower = r->lower;
    else
        m_highest = r->lower;
    if (m_hint == r)
        m_hint = r->higher ? r->higher : r->lower;
    uint32_t bucket = BucketOf(r->address);
    if (m_buckets[bucket] == r)
        m_buckets[bucket] = nullptr;
    r->lower = r->higher = nullptr;
    --m_count;
}

void FreeRangeIndex::Remove(RangeDescriptor* r)
{
    LeaveBin(r, BinOf(r->size));
    Unlink(r);
}

void FreeRangeIndex::Insert(RangeDescriptor* r, void (*spare)(RangeDescriptor*, void*), void* context)
{
    if (m_count == 0) {
        LinkBetween(r, nullptr, nullptr);
        EnterBin(r);
        return;
    }
    const uint64_t a = r->address;
    const uint64_t z = r->size;
    RangeDescriptor* at = m_buckets[BucketOf(a)];
    if (!at)
        at = m_hint ? m_hint : m_lowest;
    RangeDescriptor* lower;
    RangeDescriptor* higher;
    if (at->address < a) {
        while (at->higher && at->higher->address < a)
            at = at->higher;
        lower = at;
        higher = at->higher;
    } else {
        while (at->lower && at->lower->address > a)
            at = at->lower;
        higher = at;
        lower = at->lower;
    }
    if (lower && lower->address + lower->size == a) {
        const int32_t oldBin = BinOf(lower->size);
        spare(r, context);
        if (higher && a + z == higher->address) {
            Remove(higher);
            LeaveBin(lower, oldBin);
            lower->size += z + higher->size;
            spare(higher, context);
        } else {
            LeaveBin(lower, oldBin);
            lower->size += z;
        }
        EnterBin(lower);
        return;
    }
    if (higher && a + z == higher->address) {
        LeaveBin(higher, BinOf(higher->size));
        uint32_t oldBucket = BucketOf(higher->address);
        if (m_buckets[oldBucket] == higher)
            m_buckets[oldBucket] = nullptr;
        higher->address = a;
        higher->size += z;
        m_buckets[BucketOf(a)] = higher;
        spare(r, context);
        EnterBin(higher);
        return;
    }
    LinkBetween(r, lower, higher);
    EnterBin(r);
}
