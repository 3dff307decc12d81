#include "gpu/ShaderVisibleDescriptorAllocator.h"

#include "gpu/DescriptorTableStaging.h"
#include "gpu/SamplerWord.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

#include <algorithm>
#include <mutex>
#include <new>

ShaderVisibleHeapSet::~ShaderVisibleHeapSet()
{
    for (auto& list : m_heaps)
        for (host::gpu::DescriptorHeap* heap : list)
            heap->Release();
}

void ShaderVisibleHeapSet::Configure(host::gpu::Device* device, host::gpu::DescriptorHeapType type,
                                     uint32_t descriptorCount, uint32_t firstFree)
{
    m_device = device;
    m_type = type;
    m_descriptorCount = descriptorCount;
    m_firstFree = firstFree;
    m_increment = device->GetDescriptorHandleIncrementSize(type);
}

void ShaderVisibleHeapSet::DropCurrent()
{
    m_current = nullptr;
    m_cpuStart = {};
    m_gpuStart = {};
}

void ShaderVisibleHeapSet::CopyToUsedHeaps(host::gpu::CpuDescriptorHandle from, uint32_t count) const
{
    const std::vector<host::gpu::DescriptorHeap*>& list = m_heaps[m_frameSlot];
    for (uint32_t i = 0; i < m_nextHeap && i < list.size(); ++i)
        m_device->CopyDescriptorsSimple(count, list[i]->GetCPUDescriptorHandleForHeapStart(), from, m_type);
}

void ShaderVisibleHeapSet::BeginSlot(uint32_t slot)
{
    m_nextHeap = 0;
    m_frameSlot = static_cast<uint8_t>(slot % kFrameSlots);
    DropCurrent();
}

host::gpu::HResult ShaderVisibleHeapSet::NextHeap()
{
    std::vector<host::gpu::DescriptorHeap*>& list = m_heaps[m_frameSlot];
    host::gpu::DescriptorHeap* heap = nullptr;
    if (m_nextHeap < list.size()) {
        heap = list[m_nextHeap];
    } else {
        host::gpu::DescriptorHeapDesc desc;
        desc.type = m_type;
        desc.numDescriptors = m_descriptorCount;
        desc.flags = host::gpu::kDescriptorHeapFlagShaderVisible;
        const host::gpu::HResult made = m_device->CreateDescriptorHeap(desc, &heap);
        if (host::gpu::Failed(made) || heap == nullptr)
            return host::gpu::Failed(made) ? made : host::gpu::kFail;
        list.push_back(heap);
    }
    ++m_nextHeap;
    m_current = heap;
    m_cpuStart = heap->GetCPUDescriptorHandleForHeapStart();
    m_gpuStart = heap->GetGPUDescriptorHandleForHeapStart();
    m_nextFree = m_firstFree;
    return host::gpu::kOk;
}

ShaderVisibleDescriptorAllocator::ShaderVisibleDescriptorAllocator() = default;
ShaderVisibleDescriptorAllocator::~ShaderVisibleDescriptorAllocator() = default;

bool ShaderVisibleDescriptorAllocator::Initialize(host::gpu::Device* device, uint32_t workerCount,
                                                  uint32_t resourceDescriptorCount, ErrorReport report,
                                                  void* reportContext)
{
    if (device == nullptr || workerCount == 0 || resourceDescriptorCount == 0)
        return false;
    m_device = device;
    m_report = report;
    m_reportContext = reportContext;
    // Room for the bindless table and at least one chunk after it.
    const uint32_t wanted = std::max(resourceDescriptorCount, kBindlessDescriptors + 1);
    const uint32_t rounded = (wanted + kChunkDescriptors - 1) / kChunkDescriptors * kChunkDescriptors;
    m_resources.Configure(device, host::gpu::DescriptorHeapType::kCbvSrvUav, rounded, kBindlessDescriptors);
    m_samplers.Configure(device, host::gpu::DescriptorHeapType::kSampler, kSamplerHeapDescriptors, 0);
    m_staging.clear();
    for (uint32_t i = 0; i < workerCount; ++i) {
        std::unique_ptr<DescriptorTableStaging> staging(
            new (std::nothrow) DescriptorTableStaging(this, m_resources.Increment(), m_samplers.Increment()));
        if (staging == nullptr)
            return false;
        m_staging.push_back(std::move(staging));
    }
    return true;
}

void ShaderVisibleDescriptorAllocator::Report(host::gpu::HResult result)
{
    if (m_report != nullptr)
        m_report(m_reportContext, result);
}

void ShaderVisibleDescriptorAllocator::BeginFrame(uint64_t frameNumber, uint32_t defaultSamplerWord)
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    m_frameNumber = frameNumber;
    const uint32_t slot = static_cast<uint32_t>(frameNumber % ShaderVisibleHeapSet::kFrameSlots);
    m_resources.BeginSlot(slot);
    m_samplers.BeginSlot(slot);
    m_defaultSamplerWord = defaultSamplerWord & 0x7FFFFFFF;
    m_samplerTableCpu = {};
    m_samplerTableGpu = {};
    if (m_device == nullptr)
        return;
    if (const host::gpu::HResult made = m_samplers.NextHeap(); host::gpu::Failed(made)) {
        Report(made);
        m_samplerWords.clear();  // no table to keep them in this frame
        return;
    }
    m_samplerTableCpu = m_samplers.CpuStart();
    m_samplerTableGpu = m_samplers.GpuStart();
    if (m_samplerWords.size() >= kSamplerWordLimit)
        m_samplerWords.clear();
    else if (!m_samplerWords.empty())
        CreateSamplers(m_samplerTableCpu, m_samplerWords.data(), static_cast<uint32_t>(m_samplerWords.size()));
}

host::gpu::DescriptorHeap* ShaderVisibleDescriptorAllocator::AcquireChunk(host::gpu::CpuDescriptorHandle* cpu,
                                                                          host::gpu::GpuDescriptorHandle* gpu)
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    *cpu = {};
    *gpu = {};
    if (m_resources.Current() != nullptr &&
        m_resources.DescriptorCount() < m_resources.NextFree() + kChunkDescriptors)
        m_resources.DropCurrent();
    if (m_resources.Current() == nullptr) {
        if (m_device == nullptr)
            return nullptr;
        if (const host::gpu::HResult made = m_resources.NextHeap(); host::gpu::Failed(made)) {
            // No heap: there is no chunk to hand out.
            Report(made);
            return nullptr;
        }
    }
    const uint64_t offset = static_cast<uint64_t>(m_resources.NextFree()) * m_resources.Increment();
    cpu->ptr = m_resources.CpuStart().ptr + static_cast<uintptr_t>(offset);
    gpu->ptr = m_resources.GpuStart().ptr + offset;
    m_resources.SetNextFree(m_resources.NextFree() + kChunkDescriptors);
    return m_resources.Current();
}

void ShaderVisibleDescriptorAllocator::CopyBindlessTable(host::gpu::CpuDescriptorHandle table, uint32_t count)
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    if (m_device != nullptr && table.ptr != 0)
        m_resources.CopyToUsedHeaps(table, std::min(count, kBindlessDescriptors));
}

void ShaderVisibleDescriptorAllocator::CreateSamplers(host::gpu::CpuDescriptorHandle cpu, const uint32_t* words,
                                                      uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        m_device->CreateSampler(UnpackSamplerWord(ApplySamplerQuality(words[i], m_defaultSamplerWord)), cpu);
        cpu.ptr += m_samplers.Increment();
    }
}

uint32_t ShaderVisibleDescriptorAllocator::FindOrAddSamplerRun(DescriptorTableStaging* staging, const uint32_t* words,
                                                               uint32_t count)
{
    std::lock_guard<host::CriticalSection> lock(m_lock);
    const uint32_t total = static_cast<uint32_t>(m_samplerWords.size());
    std::vector<uint32_t>& copy = staging->SamplerWordCopy();
    const uint32_t known = static_cast<uint32_t>(copy.size());
    // The worker already searched its copy: only runs reaching past it can be new to it.
    uint32_t found = UINT32_MAX;
    if (total >= count) {
        const uint32_t first = known >= count ? known - count + 1 : 0;
        for (uint32_t i = first; i + count <= total && found == UINT32_MAX; ++i)
            if (std::equal(words, words + count, m_samplerWords.begin() + i))
                found = i;
    }
    if (found == UINT32_MAX) {
        found = total;
        m_samplerWords.insert(m_samplerWords.end(), words, words + count);
        if (m_samplerTableCpu.ptr != 0) {
            host::gpu::CpuDescriptorHandle at = m_samplerTableCpu;
            at.ptr += static_cast<uintptr_t>(total) * m_samplers.Increment();
            CreateSamplers(at, words, count);
        }
    }
    copy.resize(m_samplerWords.size());
    std::copy(m_samplerWords.begin() + known, m_samplerWords.end(), copy.begin() + known);
    return found;
}
