#include "render/movie/MovieAudioSource.h"

#include "data/path/ResourcePath.h"
#include "data/storage/StorageSystem.h"

namespace {

// The sound of a movie is localised (its language is the first) and may have quality variants.
bool MovieSoundExists(const std::string& path)
{
    StorageSystem* storage = StorageSystem::Get();
    if (storage == nullptr)
        return FileExists(path.c_str());
    ResourcePath resourcePath(path.c_str());
    resourcePath.SetFlags(static_cast<uint8_t>(resourcePath.Flags() | kPathLocalised | kPathQualityVariants));
    resourcePath.SetLanguage(0);
    std::string fileName;
    return !Failed(storage->ResolvePath(&fileName, resourcePath, StorageFolder::ContentRoot, false, true, nullptr));
}

}  // namespace

MovieAudioSource::~MovieAudioSource()
{
    Close();
}

Result MovieAudioSource::Open()
{
    if (!MovieSoundExists(m_path))
        return kResultMovieAudioMissing;
    if (SoundManager* sound = SoundManager::Get()) {
        const Result created = sound->CreateStream(&m_handle, m_path.c_str());
        if (Failed(created))
            return created;
    }
    m_state = kOpening;
    return 0;
}

Result MovieAudioSource::Close()
{
    if (SoundManager* sound = SoundManager::Get(); sound != nullptr && m_handle.IsSet())
        sound->ReleaseSound(&m_handle);
    m_handle = SoundHandle{};
    m_state = kIdle;
    return 0;
}

Result MovieAudioSource::Update(double)
{
    if (m_state != kOpening)
        return 0;
    SoundManager* sound = SoundManager::Get();
    if (sound == nullptr)
        return 0;
    if (sound->IsStreamLoaded(m_handle)) {
        m_state = kReady;
        return 0;
    }
    if (sound->IsSoundReleased(m_handle)) {
        m_state = kStopped;
        return kResultMovieAudioMissing;
    }
    return 0;
}

Result MovieAudioSource::StartAt(double seconds)
{
    SoundManager* sound = SoundManager::Get();
    if (sound == nullptr)
        return 0;
    const Result played = sound->PlaySound(&m_handle, 0, 1.0f, 0.0f, static_cast<float>(seconds));
    if (!Failed(played))
        m_state = kPlaying;
    return played;
}

Result MovieAudioSource::Stop()
{
    if (SoundManager* sound = SoundManager::Get())
        sound->StopSound(&m_handle, 0.0f);
    m_state = kStopped;
    return 0;
}

Result MovieAudioSource::Pause()
{
    if (SoundManager* sound = SoundManager::Get())
        sound->PauseSound(&m_handle, 0.0f);
    m_state = kPaused;
    return 0;
}

Result MovieAudioSource::Resume()
{
    if (SoundManager* sound = SoundManager::Get())
        sound->ResumeSound(&m_handle, 0.0f);
    m_state = kPlaying;
    return 0;
}

Result MovieAudioSource::Seek(double seconds)
{
    SoundManager* sound = SoundManager::Get();
    return sound != nullptr ? sound->SeekSound(&m_handle, static_cast<float>(seconds)) : 0;
}

Result MovieAudioSource::SeekToClock(int64_t clock)
{
    return Seek(static_cast<double>(clock) / 300000.0);
}

bool MovieAudioSource::IsReady() const
{
    const SoundManager* sound = SoundManager::Get();
    return sound != nullptr && sound->IsStreamLoaded(m_handle);
}

bool MovieAudioSource::IsPlaying() const
{
    const SoundManager* sound = SoundManager::Get();
    return sound != nullptr && sound->IsSoundPlaying(m_handle);
}

bool MovieAudioSource::IsPaused() const
{
    const SoundManager* sound = SoundManager::Get();
    return sound != nullptr && sound->IsSoundPaused(m_handle);
}
