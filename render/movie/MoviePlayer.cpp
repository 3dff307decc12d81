#include "render/movie/MoviePlayer.h"

#include <new>

#include "render/movie/MediaGroup.h"
#include "render/movie/MovieAudioSource.h"
#include "render/movie/MovieVideoSource.h"
#include "sound/SoundManager.h"

namespace {

bool HasPath(const MovieSourceRecord* record)
{
    return record != nullptr && record->path != nullptr && record->path[0] != '\0';
}

}  // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer()
{
    Destroy();
}

bool MoviePlayer::Create(bool draw)
{
    Destroy();
    m_draw = draw;
    m_video = new (std::nothrow) MovieVideoSource();
    m_audio = new (std::nothrow) MovieAudioSource();
    m_group = new (std::nothrow) MediaGroup();
    if (m_video == nullptr || m_audio == nullptr || m_group == nullptr) {
        Destroy();
        return false;
    }
    return true;
}

void MoviePlayer::Destroy()
{
    if (m_group != nullptr) {
        Close();
        // The group destroys what it lists: the sources are taken out first.
        m_group->Remove(m_video);
        m_group->Remove(m_audio);
    }
    delete m_group;
    delete m_video;
    delete m_audio;
    m_group = nullptr;
    m_video = nullptr;
    m_audio = nullptr;
}

Result MoviePlayer::Open(const char* videoPath, const char* audioPath)
{
    const MovieSourceRecord video{videoPath};
    const MovieSourceRecord audio{audioPath};
    return Open(video, audioPath != nullptr ? &audio : nullptr);
}

Result MoviePlayer::Open(const MovieSourceRecord& video, const MovieSourceRecord* audio)
{
    if (m_state != kStateIdle || m_group == nullptr) {
        return kResultMovieBadState;
    }
    // The group lists this movie's sources only: an audio source of an earlier movie leaves.
    m_group->Remove(m_video);
    m_group->Remove(m_audio);
    if (HasPath(&video)) {
        m_video->SetPath(video.path);
        m_group->Add(m_video);
    }
    const SoundManager* sound = SoundManager::Get();
    if (HasPath(audio) && sound != nullptr && sound->IsEnabled()) {
        m_audio->SetPath(audio->path);
        m_group->Add(m_audio);
    }
    const Result opened = m_group->Open();
    if (Failed(opened)) {
        m_state = kStateFailed;
        m_group->Close();
        return opened;
    }
    m_state = kStateOpening;
    return 0;
}

bool MoviePlayer::HasAudio() const
{
    return m_group != nullptr && m_group->Contains(m_audio);
}

Result MoviePlayer::Update()
{
    switch (m_state) {
    case kStateOpening: {
        const Result updated = m_group->Update(0.0);
        if (Failed(updated)) {
            return updated;
        }
        if (!m_group->IsReady()) {
            return 0;
        }
        m_state = kStateReady;
        return m_video->Player().FillVideoInfo(&m_info);
    }
    case kStateReady:
    case kStatePlaying:
    case kStatePaused: {
        if (m_video->IsFinished()) {
            m_state = kStateFinished;
            return 0;
        }
        const Result filled = m_video->Player().FillFrameSet(&m_frames);
        if (Failed(filled)) {
            return filled;
        }
        return m_group->Update(static_cast<double>(m_frames.timeMs) / 1000.0);
    }
    default: return 0;
    }
}

Result MoviePlayer::PlayFrom(double seconds)
{
    if (m_state != kStateReady && m_state != kStateFailed) {
        return kResultMovieBadState;
    }
    const Result started = m_group->StartAt(seconds);
    if (Failed(started)) {
        return started;
    }
    m_state = kStatePlaying;
    return 0;
}

Result MoviePlayer::Pause()
{
    if (m_state != kStatePlaying) {
        return kResultMovieBadState;
    }
    m_group->Pause();
    m_state = kStatePaused;
    return 0;
}

Result MoviePlayer::Resume()
{
    if (m_state != kStatePaused) {
        return kResultMovieBadState;
    }
    m_group->Resume();
    m_state = kStatePlaying;
    return 0;
}

Result MoviePlayer::GetVideoInfo(MovieVideoInfo* out) const
{
    if (m_state < kStateReady || m_state == kStateFailed || out == nullptr) {
        return kResultMovieBadState;
    }
    *out = m_info;
    return 0;
}

double MoviePlayer::GetPlaybackTime() const
{
    return m_video != nullptr ? static_cast<double>(m_video->Player().GetTimeMs()) / 1000.0 : 0.0;
}

void MoviePlayer::Close()
{
    if (m_group != nullptr) {
        m_group->Close();
    }
    m_info = MovieVideoInfo{};
    m_frames = MovieFrameSet{};
    m_state = kStateIdle;
}
