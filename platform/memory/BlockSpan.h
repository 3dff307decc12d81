#pragma once
// BlockSpan: where the blocks of one block allocator's region lie, enough to tell whether an
// address starts one of them without a division. The heap's owner cache reads it without a lock
// for a block its thread holds, so it is set once when the region is configured and cleared only
// when the region goes away.
#include <cstdint>

struct BlockSpan {
    const uint8_t* base = nullptr;
    uint64_t bytes = 0;      // block count x block size; 0 when the test cannot be made (4 GiB and up)
    uint64_t magic = 0;      // 1 + (2^64 - 1) / block size
    uint64_t blockSize = 0;

    void Set(const uint8_t* regionBase, uint64_t usedBytes, uint64_t size)
    {
        base = regionBase;
        blockSize = size;
        magic = ~uint64_t(0) / size + 1;
        bytes = usedBytes > 0xFFFFFFFFull ? 0 : usedBytes;  // the divisibility test holds below 4 GiB
    }
    bool IsBlockStart(const void* pointer) const
    {
        const uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(pointer) - base);
        // offset * magic wraps below magic exactly for multiples of the block size (offsets < 4 GiB).
        return offset < bytes && offset * magic <= magic - 1;
    }
};

// The span of no region: nothing starts a block in it.
inline constexpr BlockSpan kEmptyBlockSpan{};
