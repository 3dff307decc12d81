#pragma once
// A fixed area of binary data blocks in a diagnostic report: blocks are written one after the
// other at the cursor; the area keeps how much is free and where the last block starts and how
// long it is. Writers check the free count before writing, so the area needs no allocation and
// no lock. Used by the crash record for copies of saved state.
#include <cstdint>

struct ReportDataArea {
    static constexpr uint32_t kCapacity = 8192;

    uint8_t bytes[kCapacity] = {};
    uint32_t cursor = 0;
    uint32_t freeBytes = kCapacity;
    uint32_t lastBlockStart = 0;
    uint32_t lastBlockLength = 0;

    void Reset()
    {
        cursor = 0;
        freeBytes = kCapacity;
        lastBlockStart = 0;
        lastBlockLength = 0;
    }
    uint8_t* WritePosition() { return bytes + cursor; }
    // Counts a block written at the cursor: `reserved` bytes of the area (at most `freeBytes`,
    // checked by the caller) of which `length` are the block.
    void CommitBlock(uint32_t reserved, uint32_t length)
    {
        lastBlockStart = cursor;
        lastBlockLength = length;
        cursor += reserved;
        freeBytes -= reserved;
    }
};
