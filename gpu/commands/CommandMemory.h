#pragma once
// The per-frame command memory: one block in two halves, the current half holding the frame
// being recorded. Recorders take blocks from the bottom of the half, sort jobs take room for
// their sorted copies from the top, and the merged list of the frame goes between the two.
// Counters are atomic (any recording or job thread); BeginFrame runs on the main thread.
#include <atomic>
#include <cstdint>

class CommandMemory {
public:
    // `base` holds two halves of `halfSize` bytes each (not owned).
    void Attach(uint8_t* base, uint32_t halfSize);
    // Switches to the other half and resets the counters and the overflow flag.
    void BeginFrame();

    // Room from the bottom (recorder blocks) or the top (sorted copies) of the current half;
    // null, with the overflow flag set, when the two would meet.
    uint8_t* TakeBottom(uint32_t bytes);
    uint8_t* TakeTop(uint32_t bytes);
    // Room for the merged list of `count` 16-byte entries above the recorders' blocks and below
    // the sorted copies (the merge reads those while it writes); without room the overflow flag
    // is set, the frame translates nothing, and null is returned.
    uint8_t* PlaceMergedList(uint32_t count);

    bool Overflowed() const { return m_overflow.load(std::memory_order_acquire); }
    uint8_t* CurrentHalf() const { return m_half; }
    uint32_t HalfSize() const { return m_halfSize; }

private:
    bool Fits(uint64_t bottom, uint64_t top) const { return bottom + top <= m_halfSize; }

    uint8_t* m_base = nullptr;
    uint8_t* m_half = nullptr;
    uint32_t m_halfSize = 0;
    uint32_t m_halfIndex = 1;
    std::atomic<uint32_t> m_bottom{0};
    std::atomic<uint32_t> m_top{0};
    std::atomic<bool> m_overflow{false};
};
