#include "gameplay/AttackVolume.h"

#include <new>

void AttackVolume::Destroy()
{
    if (m_pool != nullptr) {
        m_pool->Free(this);
    } else {
        delete this;
    }
}

AttackVolumePool::~AttackVolumePool()
{
    for (AttackVolume* volume : m_live) {
        delete volume;
    }
}

AttackVolume* AttackVolumePool::Create()
{
    auto* volume = new (std::nothrow) AttackVolume(this);
    if (volume == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_lock);
    m_live.insert(volume);
    return volume;
}

uint32_t AttackVolumePool::GetLiveCount() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<uint32_t>(m_live.size());
}

void AttackVolumePool::Free(AttackVolume* volume)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_live.erase(volume);
    }
    delete volume;
}
