#pragma once
// RangeAllocator: blocks of any size and alignment inside one region. Free space is a set of
// address-ordered free ranges that coalesce on free; 256 address buckets bound the neighbour
// search and 32 size bins give small requests a first-fit starting point. Every block carries a
// 32-byte header in front of the user pointer: its descriptor and its committed size. Requests
// below the top-down threshold are placed bottom-up, larger ones from the top. With a
// CommitTracker, pages are committed under blocks in use only. Locking as the base Allocator.
#include "platform/memory/Allocator.h"
#include "platform/memory/CommitTracker.h"

struct RangeDescriptor {
    uint64_t address;
    uint64_t requestedSize;
    uint64_t size;
    RangeDescriptor* lower;   // free index: lower neighbour; used and spare lists: next entry
    RangeDescriptor* higher;  // free index: higher neighbour; used list: previous entry
    uint32_t offset;          // for a block: user pointer - block start
    uint32_t flags;
};

constexpr uint32_t kRangeTopDown = 0x10000;
constexpr uint32_t kRangeInUse = 0x20000;
constexpr uint32_t kRangeStatic = 0x100000;
constexpr uint64_t kRangeHeaderSize = 32;

// The free ranges of a range allocator, in address order, with buckets and size bins.
class FreeRangeIndex {
public:
    static constexpr uint32_t kBuckets = 256;
    static constexpr uint32_t kBins = 32;

    void Reset(uint64_t base, uint64_t regionSize);
    // Inserts [r->address, r->address + r->size), merging with touching neighbours. Descriptors
    // that merging makes unnecessary are handed to `spare`.
    void Insert(RangeDescriptor* r, void (*spare)(RangeDescriptor*, void*), void* context);
    void Remove(RangeDescriptor* r);

    RangeDescriptor* Lowest() const { return m_lowest; }
    RangeDescriptor* Highest() const { return m_highest; }
    RangeDescriptor* BinEntry(int32_t bin) const { return bin >= 0 ? m_bins[bin] : nullptr; }
    uint32_t GetCount() const { return m_count; }

    // Bin of a size, -1 for sizes without one.
    static int32_t BinOf(uint64_t size);

private:
    uint32_t BucketOf(uint64_t address) const;
    void LinkBetween(RangeDescriptor* r, RangeDescriptor* lower, RangeDescriptor* higher);
    void Unlink(RangeDescriptor* r);
    // Clears the bin entry of r when it points to r, walking up to the next range of that bin.
    void LeaveBin(RangeDescriptor* r, int32_t bin);
    void EnterBin(RangeDescriptor* r);

    RangeDescriptor* m_hint = nullptr;
    uint32_t m_count = 0;
    RangeDescriptor* m_lowest = nullptr;
    RangeDescriptor* m_highest = nullptr;
    uint64_t m_base = 0;
    uint64_t m_bucketWidth = 1;
    RangeDescriptor* m_buckets[kBuckets] = {};
    RangeDescriptor* m_bins[kBins] = {};
};

class RangeAllocator : public Allocator {
public:
    RangeAllocator() = default;
    ~RangeAllocator() override = default;

    // Without commit tracking. region null: taken from the page source; descriptors null: the
    // pool allocates `descriptorCount` of them.
    Result Configure(uint32_t descriptorCount, uint64_t regionSize, void* region, RangeDescriptor* descriptors,
                     uint64_t regionAlignment);
    // With a commit tracker; region null: taken with the page source's AllocateRegion.
    Result ConfigureCommitted(uint32_t descriptorCount, uint64_t regionSize, void* region, uint64_t regionAlignment,
                              uint64_t growthSize, uint64_t commitUnit);

    void Shutdown() override;
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    // The owner is not recorded; never retried after a trim.
    void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    void FreeIfNotNull(void* pointer, uint64_t size) override;
    // Changes the committed part of a block (committed allocators only).
    Result ResizeBlock(void* pointer, uint64_t newSize, uint64_t noCache, uint64_t reserved) override;
    bool IsEmpty() override { return m_expansions.IsEmpty() && m_usedCount == 0; }
    uint64_t GetFreeBytes() override { return m_freeBytes; }
    Allocator* CreateExpansion(uint64_t minimumSize) override;
    void Trim(bool force, bool reserved) override;

    uint64_t GetUsedBytes() const { return m_usedBytes; }
    uint64_t GetRequestedBytes() const { return m_requestedBytes; }
    uint32_t GetUsedCount() const { return m_usedCount; }
    uint32_t GetFreeRangeCount() const { return m_index.GetCount(); }
    uint32_t GetDescriptorTotal() const { return m_descriptorTotal; }
    uint32_t GetSpareCount() const { return m_spareCount; }
    const FreeRangeIndex& GetIndex() const { return m_index; }
    CommitTracker* GetCommitTracker() const { return m_tracker; }
    uint64_t GetTopDownThreshold() const { return m_topDownThreshold; }
    void SetTopDownThreshold(uint64_t bytes) { m_topDownThreshold = bytes; }

    // Aligned size of a request: room for the header and the alignment.
    static uint64_t AlignedSize(uint64_t size, uint64_t alignment);

protected:
    // Allocation in the own region and then the expansions (under the lock); no retry.
    void* AllocateRange(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info);
    // Frees a block of the own region or an expansion (under the lock; no forwarding).
    void FreeRange(void* pointer, uint64_t size);

    CommitTracker* m_tracker = nullptr;

private:
    struct PoolBlock {
        PoolBlock* next;
        RangeDescriptor* descriptors;
        uint32_t count;
        uint32_t ownsArray;
    };

    Result SetupIndex(uint32_t descriptorCount, RangeDescriptor* descriptors);
    bool AddPoolBlock(uint32_t count, RangeDescriptor* descriptors);
    RangeDescriptor* TakeSpare();
    void GiveSpare(RangeDescriptor* d);
    static void GiveSpareCallback(RangeDescriptor* d, void* context);
    // Makes sure at least two spare descriptors exist before a split.
    void RefillSpares();
    // Tries one free range; returns the user pointer, null when it does not fit. A failed commit
    // sets *failure.
    void* Fit(RangeDescriptor* range, uint64_t size, uint64_t alignment, uint64_t aligned, bool topDown,
              Result* failure);
    void* AllocateOwn(uint64_t size, uint64_t alignment, void** info);
    bool FreeOwn(void* pointer);
    void PushUsed(RangeDescriptor* d);
    void RemoveUsed(RangeDescriptor* d);
    void ReleasePool();

    PoolBlock* m_pool = nullptr;
    PoolBlock m_suppliedPool{};  // the record of descriptors supplied by the creator
    RangeDescriptor* m_usedFirst = nullptr;
    uint32_t m_usedCount = 0;
    FreeRangeIndex m_index;
    RangeDescriptor* m_spareFirst = nullptr;
    uint32_t m_spareCount = 0;
    uint64_t m_usedBytes = 0;
    uint64_t m_requestedBytes = 0;
    uint64_t m_freeBytes = 0;
    uint64_t m_minLeadingSplit = 48;
    uint64_t m_minTrailingSplit = 48;
    uint64_t m_topDownThreshold = 0x100000;
    uint64_t m_commitUnit = 0;
    uint32_t m_descriptorTotal = 0;
    uint32_t m_poolGrowths = 0;
    uint32_t m_rangeFlags = 0;  // bit 0: the region was taken from the page source
    bool m_growingPool = false;
};
