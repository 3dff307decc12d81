#pragma once
// BlockBitmap: the free-block bitmap of a block allocator, in levels of 64-bit words. A bottom bit
// is set while its block is free; an upper bit is set while the word it stands for below still has
// a free entry. Taking the lowest free block and freeing a block each touch one word per level.
// Bits above the last real entry of a level start set and are never cleared: they never win the
// lowest-bit search because a real entry always lies below them. Not thread-safe.
#include <cstdint>

class Allocator;

class BlockBitmap {
public:
    // Builds the levels for `entries` blocks with storage from `backing`; false when it has none.
    bool Build(uint32_t entries, Allocator* backing, Allocator* owner);
    void Release(Allocator* backing);

    // Takes the free block with the lowest index; false when every block is taken.
    bool TakeLowest(uint32_t* index);
    void MarkFree(uint32_t index);
    bool IsFree(uint32_t index) const;
    bool HasFree() const;

    uint32_t GetDepth() const { return m_depth; }
    uint32_t GetTotalWords() const { return m_totalWords; }
    uint64_t GetLastWordMask(uint32_t level) const { return m_lastMasks[level]; }

private:
    bool IsWordFull(uint32_t level, uint64_t* word) const;

    uint64_t* m_storage = nullptr;
    uint64_t** m_levelWords = nullptr;
    uint64_t* m_levelWordCounts = nullptr;
    uint64_t* m_lastMasks = nullptr;
    uint64_t** m_lastWords = nullptr;
    uint64_t m_storageBytes = 0;
    uint32_t m_entries = 0;
    uint32_t m_totalWords = 0;
    uint32_t m_depth = 0;
    uint32_t m_topSpan = 1;
};
