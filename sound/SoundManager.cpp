#include "sound/SoundManager.h"

Result SoundManager::CheckHandle(const SoundHandle* handle) const
{
    if (m_disabled)
        return kResultSoundDisabled;
    if (handle == nullptr || !handle->IsSet())
        return kResultSoundNullHandle;
    return kResultOk;
}

Result SoundManager::PrepareSound(SoundHandle* handle, const char* cue)
{
    if (m_disabled)
        return kResultSoundDisabled;
    if (handle == nullptr)
        return kResultSoundNullHandle;
    if (handle->IsSet())
        return kResultSoundHandleInUse;
    (void)cue;
    // No sound bank is loaded without an engine: no cue is known.
    return kResultSoundUnknownCue;
}

Result SoundManager::PlaySound(SoundHandle* handle, int32_t, float, float, float)
{
    return CheckHandle(handle);
}

Result SoundManager::StopSound(SoundHandle* handle, float)
{
    return CheckHandle(handle);
}

Result SoundManager::ReleaseSound(SoundHandle* handle)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        handle->slot = -1;
    return result;
}

bool SoundManager::IsSoundFinished(const SoundHandle& handle) const
{
    return !handle.IsSet() || !m_engineRunning;
}

Result SoundManager::SeekSound(SoundHandle* handle, float)
{
    return CheckHandle(handle);
}

Result SoundManager::SetVolume(SoundHandle* handle, float, float)
{
    return CheckHandle(handle);
}

bool SoundManager::GetVibrationLevels(uint8_t*, uint8_t*) const
{
    return false;
}
