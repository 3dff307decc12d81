#include "render/movie/MoviePlayer.h"

#include <new>

#include "render/movie/MediaGroup.h"
#include "render/movie/MovieVideoSource.h"

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer()
{
    if (m_group != nullptr) {
        m_group->Close();
        delete m_group;  // takes the listed video source with it
    }
}

bool MoviePlayer::Create(bool draw)
{
    m_draw = draw;
    m_group = new (std::nothrow) MediaGroup();
    m_video = new (std::nothrow) MovieVideoSource();
    if (m_group == nullptr || m_video == nullptr) {
        delete m_group;
        delete m_video;
        m_group = nullptr;
        m_video = nullptr;
        return false;
    }
    m_group->Add(m_video);
    return true;
}

Result MoviePlayer::Open(const char* videoPath)
{
    if (m_state != kStateIdle || m_group == nullptr) {
        return kResultMovieBadState;
    }
    m_video->SetPath(videoPath);
    const Result opened = m_group->Open();
    if (Failed(opened)) {
        m_state = kStateFailed;
        m_group->Close();
        return opened;
    }
    m_state = kStateOpening;
    return 0;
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
    case kStatePaused:
        if (m_video->IsFinished()) {
            m_state = kStateFinished;
            return 0;
        }
        {
            const Result filled = m_video->Player().FillFrameSet(&m_frames);
            if (Failed(filled)) {
                return filled;
            }
        }
        return m_group->Update(static_cast<double>(m_frames.timeMs) / 1000.0);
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
