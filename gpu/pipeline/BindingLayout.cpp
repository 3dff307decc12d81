#include "gpu/pipeline/BindingLayout.h"

#include <cstring>

TORVALE_DEFINE_RUNTIME_TYPE(BindingLayout, GpuObject);

uint16_t GetRegisterRange(const uint32_t* words, uint32_t count)
{
    if (count == 0)
        return 0;
    uint32_t lowest = 255;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reg = words[i] & 0xFF;
        lowest = reg < lowest ? reg : lowest;
        highest = reg > highest ? reg : highest;
    }
    return static_cast<uint16_t>(lowest | ((highest - lowest + 1) << 8));
}

uint32_t BindingLayout::VertexInputWord() const
{
    uint32_t word;
    std::memcpy(&word, m_description, 4);
    return word;
}

uint32_t BindingLayout::CountWord() const
{
    uint32_t word;
    std::memcpy(&word, m_description + kCountWordOffset, 4);
    return word;
}

bool BindingLayout::Initialize(const void* description, const uint32_t* slotWords)
{
    std::memcpy(m_description, description, kDescriptionBytes);
    const BindingCounts counts = Counts();
    const uint32_t n = counts.SlotWords();
    if (n > 0) {
        if (slotWords == nullptr)
            return false;
        m_slotWords = static_cast<uint32_t*>(AllocateStorage(4 * n, &m_wordsAllocator));
        if (m_slotWords == nullptr)
            return false;
        std::memcpy(m_slotWords, slotWords, 4 * n);
    }
    m_slotWordCount = n;
    // Each group's range over its own words; a group starting past the words has none.
    const uint32_t groupSizes[4] = {counts.constantBuffers, counts.textures, counts.samplers, counts.unorderedAccess};
    uint32_t start = 0;
    for (uint32_t group = 0; group < 4; ++group) {
        m_ranges[group] = start + groupSizes[group] <= n ? GetRegisterRange(m_slotWords + start, groupSizes[group]) : 0;
        start += groupSizes[group];
    }
    return true;
}

void BindingLayout::ReleaseContents()
{
    if (m_slotWords != nullptr)
        FreeStorage(m_slotWords, 4 * m_slotWordCount, m_wordsAllocator);
    m_slotWords = nullptr;
    m_slotWordCount = 0;
    GpuObject::ReleaseContents();
}
