#pragma once
// BitSet: a fixed-size set of bits stored in 64-bit words. Up to 256 bits live in the record's
// inline words; larger sets take their words from the memory given to Resize. Resize clears
// every bit. Concurrent setters use SetAtomic; the plain operations need a single owner.
#include <atomic>
#include <cstdint>

class HeapAllocator;

class BitSet {
public:
    static constexpr uint32_t kInlineWords = 4;

    BitSet() = default;
    ~BitSet() { Free(); }
    BitSet(const BitSet&) = delete;
    BitSet& operator=(const BitSet&) = delete;

    // Frees owned words, takes the inline words when (count + 63) / 64 <= 4 and allocates
    // otherwise (from `heap` when given), zeroes every word. A count of 0 leaves no words.
    // False when memory is lacking.
    bool Resize(uint32_t bitCount, HeapAllocator* heap = nullptr);
    void Free();

    uint32_t BitCount() const { return m_bitCount; }
    uint32_t WordCount() const { return (m_bitCount + 63) / 64; }
    uint64_t* Words() { return m_words; }
    const uint64_t* Words() const { return m_words; }
    bool OwnsWords() const { return m_ownsWords; }

    bool Test(uint32_t bit) const { return (m_words[bit >> 6] >> (bit & 63)) & 1; }
    void Set(uint32_t bit) { m_words[bit >> 6] |= 1ull << (bit & 63); }
    void Clear(uint32_t bit) { m_words[bit >> 6] &= ~(1ull << (bit & 63)); }
    void SetAtomic(uint32_t bit) {
        // A bit already set needs no locked write (bits are cleared only by the single owner,
        // never while setters run); scene nodes of one group mostly find theirs set.
        std::atomic_ref<uint64_t> word(m_words[bit >> 6]);
        const uint64_t mask = 1ull << (bit & 63);
        if ((word.load(std::memory_order_relaxed) & mask) == 0) {
            word.fetch_or(mask, std::memory_order_relaxed);
        }
    }
    void ClearAll();

private:
    uint64_t* m_words = nullptr;
    uint32_t m_bitCount = 0;
    bool m_ownsWords = false;
    uint64_t m_inline[kInlineWords] = {};
};
