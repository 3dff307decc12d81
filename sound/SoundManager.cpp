#include "sound/SoundManager.h"

Result SoundManager::CheckHandle(const SoundHandle* handle) const
{
    if (m_disabled)
        return kResultSoundDisabled;
    if (handle == nullptr || !handle->IsSet())
        return kResultSoundNullHandle;
    return kResultOk;
}

SoundManager::StreamSlot* SoundManager::SlotOf(const SoundHandle* handle)
{
    if (handle == nullptr || !handle->IsSet() || static_cast<size_t>(handle->slot) >= m_streams.size())
        return nullptr;
    StreamSlot& slot = m_streams[static_cast<size_t>(handle->slot)];
    return slot.released ? nullptr : &slot;
}

const SoundManager::StreamSlot* SoundManager::SlotOf(const SoundHandle& handle) const
{
    return const_cast<SoundManager*>(this)->SlotOf(&handle);
}

void SoundManager::Shutdown()
{
    m_engineRunning = false;
    for (StreamSlot& slot : m_streams) {
        slot = StreamSlot{};
        slot.released = true;
    }
}

Result SoundManager::CheckFreeHandle(const SoundHandle* handle) const
{
    if (m_disabled)
        return kResultSoundDisabled;
    if (handle == nullptr)
        return kResultSoundNullHandle;
    if (handle->IsSet())
        return kResultSoundHandleInUse;
    return kResultOk;
}

Result SoundManager::PrepareSound(SoundHandle* handle, const char* cue)
{
    if (const Result free = CheckFreeHandle(handle); free != kResultOk)
        return free;
    (void)cue;
    // No sound bank is loaded without an engine: no cue is known.
    return kResultSoundUnknownCue;
}

Result SoundManager::CreateStream(SoundHandle* handle, const char* path)
{
    if (const Result free = CheckFreeHandle(handle); free != kResultOk)
        return free;
    if (path == nullptr || path[0] == '\0')
        return kResultSoundUnknownCue;
    StreamSlot slot;
    slot.path = path;
    m_streams.push_back(std::move(slot));
    handle->slot = static_cast<int32_t>(m_streams.size() - 1);
    return kResultOk;
}

Result SoundManager::PlaySound(SoundHandle* handle, int32_t, float, float, float startSeconds)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle)) {
            slot->playing = true;
            slot->paused = false;
            slot->position = startSeconds > 0.0f ? startSeconds : 0.0f;
        }
    return result;
}

Result SoundManager::StopSound(SoundHandle* handle, float)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle)) {
            slot->playing = false;
            slot->paused = false;
        }
    return result;
}

Result SoundManager::PauseSound(SoundHandle* handle, float)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle); slot != nullptr && slot->playing)
            slot->paused = true;
    return result;
}

Result SoundManager::ResumeSound(SoundHandle* handle, float)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle))
            slot->paused = false;
    return result;
}

Result SoundManager::ReleaseSound(SoundHandle* handle)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk) {
        if (StreamSlot* slot = SlotOf(handle)) {
            *slot = StreamSlot{};
            slot->released = true;
        }
        handle->slot = -1;
    }
    return result;
}

bool SoundManager::IsSoundFinished(const SoundHandle& handle) const
{
    return !handle.IsSet() || !m_engineRunning;
}

Result SoundManager::SeekSound(SoundHandle* handle, float seconds)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle); slot != nullptr) {
            // A seek within a millisecond of the position changes nothing.
            const float difference = seconds - slot->position;
            if (difference > 0.001f || difference < -0.001f)
                slot->position = seconds > 0.0f ? seconds : 0.0f;
        }
    return result;
}

Result SoundManager::SetVolume(SoundHandle* handle, float volume, float)
{
    const Result result = CheckHandle(handle);
    if (result == kResultOk)
        if (StreamSlot* slot = SlotOf(handle))
            slot->volume = volume;
    return result;
}

bool SoundManager::IsSoundStopped(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot == nullptr || !slot->playing;
}

float SoundManager::GetSoundVolume(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot != nullptr ? slot->volume : 0.0f;
}

float SoundManager::GetMaxAudibleDistance(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot != nullptr ? slot->maxDistance : 0.0f;
}

void SoundManager::SetMaxAudibleDistance(const SoundHandle& handle, float distance)
{
    if (StreamSlot* slot = SlotOf(&handle))
        slot->maxDistance = distance;
}

bool SoundManager::IsStreamLoaded(const SoundHandle& handle) const
{
    return SlotOf(handle) != nullptr;
}

bool SoundManager::IsSoundPlaying(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot != nullptr && slot->playing && !slot->paused;
}

bool SoundManager::IsSoundPaused(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot != nullptr && slot->playing && slot->paused;
}

bool SoundManager::IsSoundReleased(const SoundHandle& handle) const
{
    return handle.IsSet() && static_cast<size_t>(handle.slot) < m_streams.size() &&
           m_streams[static_cast<size_t>(handle.slot)].released;
}

float SoundManager::GetSoundPosition(const SoundHandle& handle) const
{
    const StreamSlot* slot = SlotOf(handle);
    return slot != nullptr ? slot->position : 0.0f;
}

bool SoundManager::GetVibrationLevels(uint8_t*, uint8_t*) const
{
    return false;
}

SoundManager::SoundManager()
{
    g_soundEnvironment = &m_environment;
}

SoundManager::~SoundManager()
{
    if (g_soundEnvironment == &m_environment) {
        g_soundEnvironment = nullptr;
    }
}
