#include "physics/TriggerVolumeSystem.h"

#include <algorithm>
#include <new>

#include "physics/TriggerSource.h"
#include "physics/TriggerVolume.h"
#include "platform/core/Result.h"

TriggerVolumeSystem* g_triggerVolumeSystem = nullptr;

TriggerVolumeSystem::~TriggerVolumeSystem()
{
    g_triggerVolumeSystem = nullptr;
}

bool TriggerVolumeSystem::Initialize()
{
    const bool sources = m_sources.IsSetUp() ||
                         m_sources.Init(sizeof(TriggerSource), kSourceCapacity, kSourceGrowth, true, kSourceCapacity);
    const bool volumes = m_volumePool.IsSetUp() ||
                         m_volumePool.Init(sizeof(TriggerVolume), kVolumeCapacity, kVolumeGrowth, true, kVolumeCapacity);
    return sources && volumes;
}

void TriggerVolumeSystem::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_volumeLock);
        m_volumes.clear();
    }
    m_sources.Release();
    m_volumePool.Release();
}

uint32_t TriggerVolumeSystem::NextId(std::atomic<uint32_t>& counter)
{
    uint32_t id = 0;
    while (id == 0) {
        id = counter.fetch_add(1) + 1;
    }
    return id;
}

TriggerVolume* TriggerVolumeSystem::CreateVolume(uint32_t id, uint32_t ownerEntityId)
{
    void* block = m_volumePool.Allocate();
    if (block == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    auto* volume = new (block) TriggerVolume(id, ownerEntityId, this);
    std::lock_guard<std::mutex> lock(m_volumeLock);
    m_volumes.push_back(volume);
    return volume;
}

TriggerSource* TriggerVolumeSystem::CreateSource(const TriggerEntry& entry)
{
    void* block = m_sources.Allocate();
    if (block == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    return new (block) TriggerSource(entry, &m_sources);
}

uint32_t TriggerVolumeSystem::GetVolumeCount() const
{
    std::lock_guard<std::mutex> lock(m_volumeLock);
    return static_cast<uint32_t>(m_volumes.size());
}

void TriggerVolumeSystem::Unlist(TriggerVolume* volume)
{
    std::lock_guard<std::mutex> lock(m_volumeLock);
    m_volumes.erase(std::remove(m_volumes.begin(), m_volumes.end(), volume), m_volumes.end());
}
