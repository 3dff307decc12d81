#include "gpu/ResourceUpdateDispatcher.h"

#include "gpu/GpuDevice.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/object/GpuResourceImpl.h"
#include "host/gpu/CommandQueue.h"

#include <algorithm>

bool ResourceUpdateDispatcher::Initialize(bool parallel)
{
    m_parallel = parallel;
    return true;
}

uint32_t ResourceUpdateDispatcher::ChunkSize(uint32_t objects, uint32_t workers)
{
    const uint32_t chunk = workers == 0 ? objects : objects / workers >> 4;
    return chunk == 0 ? 1 : chunk;
}

void ResourceUpdateDispatcher::AddToFrameSet(GpuResourceImpl* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_frameLock);
    if (object == nullptr || m_frameIndex.count(object) != 0)
        return;
    m_frameIndex.emplace(object, static_cast<uint32_t>(m_frameSet.size()));
    m_frameSet.push_back(object);
}

void ResourceUpdateDispatcher::RemoveFromFrameSet(GpuResourceImpl* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_frameLock);
    const auto found = m_frameIndex.find(object);
    if (found == m_frameIndex.end())
        return;
    const uint32_t index = found->second;
    m_frameIndex.erase(found);
    GpuResourceImpl* last = m_frameSet.back();
    m_frameSet.pop_back();
    if (last != object) {
        m_frameSet[index] = last;
        m_frameIndex[last] = index;
    }
}

void ResourceUpdateDispatcher::AddToFlushSet(GpuResourceImpl* object)
{
    std::lock_guard<std::mutex> lock(m_flushLock);
    if (object != nullptr && m_flushSet.insert(object).second)
        m_flushList.push_back(object);
}

void ResourceUpdateDispatcher::RemoveFromFlushSet(GpuResourceImpl* object)
{
    std::lock_guard<std::mutex> lock(m_flushLock);
    if (m_flushSet.erase(object) != 0)
        m_flushList.erase(std::find(m_flushList.begin(), m_flushList.end(), object));
}

void ResourceUpdateDispatcher::RunFrameBegin()
{
    ++m_frameBeginRuns;
    std::lock_guard<std::recursive_mutex> lock(m_frameLock);
    for (GpuResourceImpl* object : m_frameSet)
        object->OnFrameBegin();
    // The per-frame copies of the frame that has just begun recording.
    if (GpuDevice* device = GpuDevice::Get())
        if (UploadBufferManager* uploads = device->GetUploadBufferManager())
            uploads->BeginStagingPass();
}

void ResourceUpdateDispatcher::RunFlush()
{
    ++m_flushRuns;
    // Unmaps that schedule a flush meanwhile wait for the pass to end.
    std::lock_guard<std::mutex> lock(m_flushLock);
    for (GpuResourceImpl* object : m_flushList)
        object->Flush();
    // Outside the running state no frame submission follows: the copies just recorded go now.
    GpuDevice* device = GpuDevice::Get();
    UploadBufferManager* uploads = device != nullptr ? device->GetUploadBufferManager() : nullptr;
    if (uploads != nullptr && uploads->IsInitialized() && device->GetDeviceState() != GpuDeviceState::kRunning) {
        uploads->SubmitBeginFrame();
        if (host::gpu::CommandQueue* direct = device->GetQueue(0))
            direct->Wait(uploads->GetDiscardFrameFence(), uploads->FrameCount());
        uploads->SubmitEndFrame();
    }
    m_flushList.clear();
    m_flushSet.clear();
}

uint32_t ResourceUpdateDispatcher::FrameSetSize() const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameLock);
    return static_cast<uint32_t>(m_frameSet.size());
}

uint32_t ResourceUpdateDispatcher::FlushSetSize() const
{
    std::lock_guard<std::mutex> lock(m_flushLock);
    return static_cast<uint32_t>(m_flushList.size());
}

GpuResourceImpl* ResourceUpdateDispatcher::FrameSetAt(uint32_t index) const
{
    std::lock_guard<std::recursive_mutex> lock(m_frameLock);
    return index < m_frameSet.size() ? m_frameSet[index] : nullptr;
}
