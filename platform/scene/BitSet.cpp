#include "platform/scene/BitSet.h"

#include <cstring>
#include <new>

#include "platform/jobs/JobMemory.h"

bool BitSet::Resize(uint32_t bitCount, HeapAllocator* heap) {
    Free();
    const uint32_t words = (bitCount + 63) / 64;
    if (words == 0) {
        return true;
    }
    if (words <= kInlineWords) {
        m_words = m_inline;
    } else {
        m_words = static_cast<uint64_t*>(AllocateWithFallback(heap, sizeof(uint64_t) * words, alignof(uint64_t)));
        if (m_words == nullptr) {
            return false;
        }
        m_ownsWords = true;
    }
    m_bitCount = bitCount;
    ClearAll();
    return true;
}

void BitSet::Free() {
    if (m_ownsWords) {
        FreeWithFallback(m_words, sizeof(uint64_t) * WordCount(), alignof(uint64_t));
    }
    m_words = nullptr;
    m_ownsWords = false;
    m_bitCount = 0;
}

void BitSet::ClearAll() {
    if (m_words != nullptr) {
        std::memset(m_words, 0, sizeof(uint64_t) * WordCount());
    }
}
