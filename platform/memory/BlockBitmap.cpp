#include "platform/memory/BlockBitmap.h"

#include <cstring>

#include "platform/memory/AllocationCalls.h"

bool BlockBitmap::Build(uint32_t entries, Allocator* backing, Allocator* owner)
{
    uint32_t depth = 0;
    uint32_t totalWords = 0;
    if (entries <= 64) {
        totalWords = 1;
    } else {
        uint64_t d = entries;
        for (;;) {
            uint64_t w = (d + 63) / 64;
            ++depth;
            totalWords += static_cast<uint32_t>(w);
            if (d <= 4096)
                break;
            d = w;
        }
        totalWords += 1;  // the top word
    }
    const uint64_t bytes = (uint64_t(totalWords) + 4 * (uint64_t(depth) + 1)) * 8;
    auto* storage = static_cast<uint64_t*>(AllocateMemoryFor(bytes, backing, 8, owner));
    if (!storage)
        return false;
    m_storage = storage;
    m_storageBytes = bytes;
    m_entries = entries;
    m_totalWords = totalWords;
    m_depth = depth;
    std::memset(storage, 0xFF, totalWords * 8);
    uint64_t* arrays = storage + totalWords;
    std::memset(arrays, 0, 4 * (depth + 1) * 8);
    m_levelWords = reinterpret_cast<uint64_t**>(arrays);
    m_levelWordCounts = arrays + (depth + 1);
    m_lastMasks = arrays + 2 * (depth + 1);
    m_lastWords = reinterpret_cast<uint64_t**>(arrays + 3 * (depth + 1));

    // Levels from the bottom up: the bottom occupies the last words of the storage.
    uint64_t levelEntries = entries;
    uint64_t end = totalWords;
    for (int64_t level = depth; level >= 0; --level) {
        uint64_t words = (levelEntries + 63) / 64;
        if (words == 0)
            words = 1;
        uint64_t first = end - words;
        m_levelWords[level] = storage + first;
        m_levelWordCounts[level] = words;
        m_lastWords[level] = storage + end - 1;
        m_lastMasks[level] = (levelEntries % 64 == 0 && levelEntries != 0) ? ~uint64_t(0)
                                                                          : (uint64_t(1) << (levelEntries % 64)) - 1;
        end = first;
        levelEntries = words;
    }
    m_topSpan = 1;
    for (uint32_t i = 0; i < depth; ++i)
        m_topSpan *= 64;
    return true;
}

void BlockBitmap::Release(Allocator* backing)
{
    if (m_storage)
        FreeMemory(m_storage, m_storageBytes, backing);
    *this = BlockBitmap();
}

bool BlockBitmap::IsWordFull(uint32_t level, uint64_t* word) const
{
    if (*word == 0)
        return true;
    return word == m_lastWords[level] && (*word & m_lastMasks[level]) == 0;
}

bool BlockBitmap::HasFree() const { return m_storage && (m_storage[0] & m_lastMasks[0]) != 0; }

bool BlockBitmap::TakeLowest(uint32_t* index)
{
    if (!HasFree())
        return false;
    uint64_t wordIndex = 0;
    uint64_t* path[8];
    uint32_t bits[8];
    for (uint32_t level = 0; level <= m_depth; ++level) {
        uint64_t* word = m_levelWords[level] + wordIndex;
        uint32_t e = static_cast<uint32_t>(__builtin_ctzll(*word));
        path[level] = word;
        bits[level] = e;
        wordIndex = wordIndex * 64 + e;
    }
    *index = static_cast<uint32_t>(wordIndex);
    // Clear at the bottom; clear upward while the word below became full.
    for (int32_t level = static_cast<int32_t>(m_depth); level >= 0; --level) {
        *path[level] &= ~(uint64_t(1) << bits[level]);
        if (!IsWordFull(static_cast<uint32_t>(level), path[level]))
            break;
    }
    return true;
}

void BlockBitmap::MarkFree(uint32_t index)
{
    uint64_t i = index;
    for (int32_t level = static_cast<int32_t>(m_depth); level >= 0; --level) {
        m_levelWords[level][i / 64] |= uint64_t(1) << (i % 64);
        i /= 64;
    }
}

bool BlockBitmap::IsFree(uint32_t index) const
{
    if (!m_storage || index >= m_entries)
        return false;
    return (m_levelWords[m_depth][index / 64] >> (index % 64)) & 1;
}
