#pragma once
// Upload memory beyond the per-frame ring: 4 MiB blocks taken while a frame records, kept in one
// list per frame parity and freed when that parity comes round again (two frames later, once the
// GPU has copied them). Owned by the GPU device; Allocate may be called from any recording
// thread (one lock), the frame steps from the main thread.
#include <cstdint>
#include <mutex>
#include <vector>

class OverflowUploadBlocks {
public:
    static constexpr uint32_t kBlockSize = 4u << 20;
    // Each block ends with the link to the next one.
    static constexpr uint32_t kUsableBytes = kBlockSize - 8;
    // The block count of a frame is 8 bits wide.
    static constexpr uint32_t kMaxBlocks = 255;

    OverflowUploadBlocks() = default;
    ~OverflowUploadBlocks();
    OverflowUploadBlocks(const OverflowUploadBlocks&) = delete;
    OverflowUploadBlocks& operator=(const OverflowUploadBlocks&) = delete;

    // Memory for the current frame, 256-byte aligned blocks; null for a size above one block's
    // usable bytes, or when the frame already holds kMaxBlocks and the request needs another.
    uint8_t* Allocate(uint32_t size);
    // The frame ends: the blocks of the next parity (two frames old) are freed, and the finished
    // frame's count is returned for the hand-off.
    uint32_t EndFrame();
    uint32_t CurrentBlockCount() const { return m_count[m_parity]; }
    // The finished frame's blocks, newest first, as the last EndFrame handed them over.
    const std::vector<uint8_t*>& HandedOff() const { return m_handOff; }
    uint32_t LiveBlocks() const { return m_live; }

private:
    void FreeList(uint32_t parity);

    std::mutex m_lock;
    uint8_t* m_head[2] = {};  // newest block of each parity
    uint8_t m_count[2] = {};
    uint32_t m_parity = 0;
    uint32_t m_remaining = 0;
    uint32_t m_offset = 0;
    uint32_t m_live = 0;
    std::vector<uint8_t*> m_handOff;
};
