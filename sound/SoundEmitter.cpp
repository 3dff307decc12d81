#include "sound/SoundEmitter.h"

#include "sound/SoundEnvironment.h"

SoundEnvironment* g_soundEnvironment = nullptr;

SoundEmitter::~SoundEmitter()
{
    if (SoundManager* sounds = SoundManager::Get(); sounds != nullptr && m_handle.IsSet()) {
        sounds->ReleaseSound(&m_handle);
    }
}

bool SoundEmitter::IsPlaying() const
{
    const SoundManager* sounds = SoundManager::Get();
    return sounds != nullptr && m_handle.IsSet() && !sounds->IsSoundStopped(m_handle);
}

void SoundEmitter::SetPaused(bool paused, float fadeSeconds)
{
    m_paused = paused;
    if (SoundManager* sounds = SoundManager::Get(); sounds != nullptr && m_handle.IsSet()) {
        sounds->SetVolume(&m_handle, GetEffectiveVolume(), fadeSeconds);
    }
}

void SoundEmitter::SetPosition(const Vector3& point, uint32_t areaValue)
{
    if (m_mode == kModePositional || m_mode == kModePositionalLooped) {
        m_point = point;
        ++m_placements;
    }
    if (m_ownProbe) {
        RefreshProbe(areaValue);
    } else {
        UpdateOcclusion();
    }
    m_moved = false;
}

void SoundEmitter::SetWorldPosition(const WorldPosition& position, uint32_t areaValue)
{
    if (position.sector == nullptr || !m_handle.IsSet()) {
        return;
    }
    m_position = position;
    SetPosition(position.GetAbsolutePosition(), areaValue);
}

void SoundEmitter::RefreshProbe(uint32_t areaValue)
{
    m_areaValue = areaValue;
    ++m_probeRefreshes;
}
