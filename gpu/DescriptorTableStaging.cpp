#include "gpu/DescriptorTableStaging.h"

#include "gpu/ShaderVisibleDescriptorAllocator.h"

#include <algorithm>

DescriptorTableStaging::DescriptorTableStaging(ShaderVisibleDescriptorAllocator* allocator, uint32_t resourceIncrement,
                                               uint32_t samplerIncrement)
    : m_allocator(allocator), m_resourceIncrement(resourceIncrement), m_samplerIncrement(samplerIncrement)
{
}

void DescriptorTableStaging::BeginFrame()
{
    m_samplerWords.clear();
    m_stagedCount = 0;
}

bool DescriptorTableStaging::HoldsRunAt(uint32_t index, const uint32_t* words, uint32_t count) const
{
    if (static_cast<uint64_t>(index) + count > m_samplerWords.size())
        return false;
    return std::equal(words, words + count, m_samplerWords.begin() + index);
}

uint32_t DescriptorTableStaging::AddSamplerTable(uint32_t stage, uint8_t rootParameter, const uint32_t* words,
                                                 uint32_t count)
{
    uint32_t index = UINT32_MAX;
    if (stage < kStages && HoldsRunAt(m_stageIndex[stage], words, count))
        index = m_stageIndex[stage];
    else if (count < 8 && HoldsRunAt(m_countIndex[count], words, count))
        index = m_countIndex[count];
    else {
        for (uint32_t i = 0; i + count <= m_samplerWords.size() && index == UINT32_MAX; ++i)
            if (HoldsRunAt(i, words, count))
                index = i;
        if (index == UINT32_MAX)
            index = m_allocator->FindOrAddSamplerRun(this, words, count);
    }
    if (stage < kStages)
        m_stageIndex[stage] = index;
    if (count < 8)
        m_countIndex[count] = index;
    if (m_stagedCount < kMaxStagedTables) {
        m_stagedParameters[m_stagedCount] = rootParameter;
        m_stagedHandles[m_stagedCount].ptr =
            m_allocator->SamplerTableGpu().ptr + static_cast<uint64_t>(index) * m_samplerIncrement;
        ++m_stagedCount;
    }
    return index;
}
