#pragma once
// RecordTable: reference-counted records by key and a zeroed block of 36864 bytes.
// So far the least the renderer needs: its steps succeed and do nothing until its own code fills
// them in place. Owned by the Renderer; main thread.
#include <cstdint>

class RecordTable {
public:
    static constexpr uint32_t kBlockBytes = 36864;

    // Allocates and zeroes the block; false when it cannot be had.
    bool AllocateBlock();
    void Release();
    const uint8_t* GetBlock() const { return m_block; }

private:
    uint8_t* m_block = nullptr;
};
