#pragma once
// FixedBlockAllocator: hands out the blocks of one array of equal blocks in order, each once,
// and passes every other request to its parent allocator: a bump allocator for a known number
// of objects of one size (a model set's nodes, say) that are freed all together. Blocks are
// never reused; freeing one does nothing. Destroying the allocator gives the array back to the
// parent. Used by one thread at a time.
#include <cstdint>

#include "platform/memory/Allocator.h"

class FixedBlockAllocator final : public Allocator {
public:
    // An array of `count` blocks of `blockSize` bytes from the parent (none when either is 0 or
    // the parent cannot give it).
    FixedBlockAllocator(Allocator* parent, uint64_t blockSize, uint32_t count);
    ~FixedBlockAllocator() override;

    // The next block when `size` is the block size and blocks are left; else the parent's.
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    void* Allocate32(uint64_t size) { return Allocate(size, 32, nullptr); }
    // Blocks of the array are ignored; anything else goes back to the parent.
    void Free(void* pointer, uint64_t size) override;
    bool IsEmpty() override { return m_handedOut == 0; }
    uint64_t GetFreeBytes() override { return (m_count - m_handedOut) * m_blockSize; }

    uint32_t GetHandedOutCount() const { return m_handedOut; }
    bool HasBlockArray() const { return m_blocks != nullptr; }

private:
    bool InBlocks(const void* pointer) const;

    Allocator* m_parent;
    uint8_t* m_blocks = nullptr;
    uint64_t m_blockSize;
    uint32_t m_count;
    uint32_t m_handedOut = 0;
};
