#include "gpu/ShaderVisibleDescriptorAllocator.h"

bool ShaderVisibleDescriptorAllocator::Initialize(uint32_t workerCount, uint32_t resourceDescriptorCount)
{
    if (workerCount == 0 || resourceDescriptorCount == 0)
        return false;
    m_workerCount = workerCount;
    m_resourceDescriptorCount = resourceDescriptorCount;
    return true;
}

void ShaderVisibleDescriptorAllocator::BeginFrame(uint64_t frameNumber, uint32_t defaultSamplerWord)
{
    m_frameNumber = frameNumber;
    m_defaultSamplerWord = defaultSamplerWord;
}
