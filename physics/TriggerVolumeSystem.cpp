#include "physics/TriggerVolumeSystem.h"

#include <algorithm>
#include <new>

#include "game/loop/FrameStepRegistry.h"
#include "physics/CollisionQueryManager.h"
#include "physics/TriggerSource.h"
#include "physics/TriggerVolume.h"
#include "platform/core/Result.h"

TriggerVolumeSystem* g_triggerVolumeSystem = nullptr;

TriggerVolumeSystem::~TriggerVolumeSystem()
{
    UnregisterFrameSteps();
    g_triggerVolumeSystem = nullptr;
}

void TriggerVolumeSystem::RegisterFrameSteps()
{
    if (m_stepsRegistered)
        return;
    FrameDelegate step;
    step.BindMember<TriggerVolumeSystem, &TriggerVolumeSystem::UpdateVolumesStep>(this);
    RegisterFrameStep(FrameStep::kTriggerVolumeSystemStep1, step);
    step.BindMember<TriggerVolumeSystem, &TriggerVolumeSystem::CompareVolumesStep>(this);
    RegisterFrameStep(FrameStep::kTriggerVolumeSystemStep2, step);
    m_stepsRegistered = true;
}

void TriggerVolumeSystem::UnregisterFrameSteps()
{
    if (!m_stepsRegistered)
        return;
    UnregisterFrameStep(FrameStep::kTriggerVolumeSystemStep1);
    UnregisterFrameStep(FrameStep::kTriggerVolumeSystemStep2);
    m_stepsRegistered = false;
}

void TriggerVolumeSystem::UpdateVolumes()
{
    // One volume after the other: each volume's lists are its own, so the order is free.
    ForEachVolume([](TriggerVolume* volume) { volume->Update(0, false, g_collisionQueryManager); });
}

void TriggerVolumeSystem::CompareVolumes()
{
    ForEachVolume([](TriggerVolume* volume) {
        volume->Compare(QueryTriggerOwner(volume->GetOwnerEntityId()).player);
    });
}

bool TriggerVolumeSystem::Initialize()
{
    const bool sources = m_sources.IsSetUp() ||
                         m_sources.Init(sizeof(TriggerSource), kSourceCapacity, kSourceGrowth, true, kSourceCapacity);
    const bool volumes = m_volumePool.IsSetUp() ||
                         m_volumePool.Init(sizeof(TriggerVolume), kVolumeCapacity, kVolumeGrowth, true, kVolumeCapacity);
    if (sources && volumes)
        RegisterFrameSteps();
    return sources && volumes;
}

void TriggerVolumeSystem::Shutdown()
{
    UnregisterFrameSteps();
    {
        std::lock_guard<std::recursive_mutex> lock(m_volumeLock);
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
    std::lock_guard<std::recursive_mutex> lock(m_volumeLock);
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
    std::lock_guard<std::recursive_mutex> lock(m_volumeLock);
    return static_cast<uint32_t>(m_volumes.size());
}

void TriggerVolumeSystem::Unlist(TriggerVolume* volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_volumeLock);
    m_volumes.erase(std::remove(m_volumes.begin(), m_volumes.end(), volume), m_volumes.end());
}
