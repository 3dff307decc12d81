#include "sound/SoundLoopSet.h"

uint32_t SoundLoopSet::GetHeldCount() const
{
    uint32_t count = 0;
    for (const SoundHandle& handle : m_handles) {
        count += handle.IsSet() ? 1 : 0;
    }
    return count;
}

void SoundLoopSet::Update()
{
    SoundManager* sounds = SoundManager::Get();
    if (sounds == nullptr) {
        return;
    }
    for (SoundHandle& handle : m_handles) {
        if (handle.IsSet() && (sounds->IsSoundReleased(handle) ||
                               (!sounds->IsSoundPlaying(handle) && !sounds->IsSoundPaused(handle)))) {
            sounds->ReleaseSound(&handle);
            handle = SoundHandle{};
        }
    }
}

void SoundLoopSet::Stop()
{
    SoundManager* sounds = SoundManager::Get();
    for (SoundHandle& handle : m_handles) {
        if (handle.IsSet() && sounds != nullptr) {
            sounds->StopSound(&handle, 0.0f);
        }
    }
    ReleaseAll();
}

void SoundLoopSet::ReleaseAll()
{
    SoundManager* sounds = SoundManager::Get();
    for (SoundHandle& handle : m_handles) {
        if (handle.IsSet() && sounds != nullptr) {
            sounds->ReleaseSound(&handle);
        }
        handle = SoundHandle{};
    }
}
