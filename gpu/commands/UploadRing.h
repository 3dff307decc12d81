#pragma once
// UploadRing: what the recording threads see of the device's upload ring: its base and size,
// the running offset every taker advances atomically, the start marks of the last two frames
// and, once the ring is full for the frame, the overflow blocks. The device owns the memory and
// the marks (it moves them at each frame end); this view only points at them. Taking is
// lock-free and may come from any thread; the overflow hook may lock.
#include <atomic>
#include <cstdint>

struct UploadRing {
    uint8_t* const* base = nullptr;
    const uint32_t* size = nullptr;  // a multiple of 16
    std::atomic<uint32_t>* position = nullptr;
    const uint32_t* startMarks = nullptr;  // two of them
    const uint32_t* currentMark = nullptr;  // index 0 or 1 of the current frame's mark
    // Memory for the current frame beyond the ring; null when refused.
    uint8_t* (*overflow)(void* context, uint32_t bytes) = nullptr;
    void* overflowContext = nullptr;
};

// Takes `bytes` of the ring for the current frame (the range may not reach into the frame
// before it, whose start mark bounds it): a range that would straddle the ring's end is dropped
// and taken again from the start; a full ring hands the request to the overflow hook. Null when
// neither can serve it.
uint8_t* TakeUploadRing(const UploadRing& ring, uint32_t bytes);
