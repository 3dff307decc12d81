#include "gpu/DescriptorTableStaging.h"

#include "gpu/GpuView.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "host/gpu/Device.h"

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

void DescriptorTableStaging::StageTable(uint8_t rootParameter, host::gpu::GpuDescriptorHandle table)
{
    if (m_stagedCount < kMaxStagedTables) {
        m_stagedParameters[m_stagedCount] = rootParameter;
        m_stagedHandles[m_stagedCount] = table;
        ++m_stagedCount;
    }
}

void DescriptorTableStaging::SetChunk(host::gpu::CpuDescriptorHandle cpu, host::gpu::GpuDescriptorHandle gpu, uint32_t used)
{
    m_chunkCpu = cpu;
    m_chunkGpu = gpu;
    m_chunkUsed = used;
}

void DescriptorTableStaging::SetStageTable(uint32_t first, int8_t viewOffset)
{
    m_stageTableStart = first;
    m_stageViewOffset = viewOffset;
}

void DescriptorTableStaging::CopyViewDescriptor(uint32_t slot, const GpuView* view, uint32_t parity)
{
    host::gpu::Device* device = m_allocator->NativeDevice();
    if (view == nullptr || device == nullptr || m_chunkCpu.ptr == 0)
        return;
    const host::gpu::CpuDescriptorHandle from = view->CpuHandle(parity);
    if (from.ptr == 0)
        return;
    const int64_t index = int64_t{m_stageTableStart} + m_stageViewOffset + slot;
    host::gpu::CpuDescriptorHandle to = m_chunkCpu;
    to.ptr += static_cast<uintptr_t>(index) * m_resourceIncrement;
    device->CopyDescriptorsSimple(1, to, from, host::gpu::DescriptorHeapType::kCbvSrvUav);
}
