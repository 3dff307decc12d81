#pragma once
// BlockAllocator: blocks of one fixed size carved from one region, the lowest free block first.
// Serves the size classes of the heap allocator and the fixed-capacity object pools of game code.
// Grows through the expansion chain when its region is full (when it has a page source).
// Locking as the base Allocator (heap classes use lock mode 1 under the heap's class lock).
#include "platform/memory/Allocator.h"
#include "platform/memory/BlockBitmap.h"
#include "platform/memory/BlockSpan.h"

class BlockAllocator final : public Allocator {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    BlockAllocator() = default;
    ~BlockAllocator() override = default;

    // memory null: the region comes from the page source. growthSize 0: the used region size.
    Result Configure(uint64_t regionSize, uint64_t blockSize, void* memory, uint64_t growthSize);

    void Shutdown() override;
    // The size and alignment are not examined: callers ask for at most the block size.
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    void FreeIfNotNull(void* pointer, uint64_t size) override;
    bool IsEmpty() override { return m_expansions.IsEmpty() && m_blocksInUse == 0; }
    void* GetBlockInfo(const void*) override { return nullptr; }
    uint64_t GetFreeBytes() override { return uint64_t(m_blockCount - m_blocksInUse) * m_span.blockSize; }
    Allocator* CreateExpansion(uint64_t minimumSize) override;

    // Free used by the heap: `expansion` is the allocator (this or one of its expansions) whose
    // region holds the block, so no search is needed.
    void FreeInto(void* pointer, uint64_t size, Allocator* expansion);

    uint64_t GetBlockSize() const { return m_span.blockSize; }
    // Where the blocks of the own region lie; set by Configure, the geometry before the region
    // is taken (the base after).
    const BlockSpan* GetBlockSpan() const override { return &m_span; }
    uint32_t GetBlockCount() const { return m_blockCount; }
    uint32_t GetBlocksInUse() const { return m_blocksInUse; }

protected:
    uint64_t ExpansionObjectSize() const override { return sizeof(BlockAllocator); }
    Allocator* ConstructExpansion(void* storage) override { return new (storage) BlockAllocator(); }
    Result ConfigureExpansion(Allocator* expansion, uint64_t regionSize) override;

private:
    void* TakeBlock();
    void* AllocateBlock(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info);
    // Frees a block of the own region; false when the pointer is not a block in use here.
    bool FreeOwnBlock(void* pointer);

    BlockSpan m_span;  // the block size, and the region base and used size again beside it
    uint8_t* m_takenRegion = nullptr;
    uint32_t m_blockCount = 0;
    uint32_t m_blocksInUse = 0;
    BlockBitmap m_bitmap;
};
