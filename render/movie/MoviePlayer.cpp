#include "render/movie/MoviePlayer.h"

#include <new>

#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "render/movie/MediaGroup.h"
#include "render/movie/MovieAudioSource.h"
#include "render/movie/MovieVideoSource.h"
#include "sound/SoundManager.h"

namespace {

bool HasPath(const MovieSourceRecord* record)
{
    return record != nullptr && record->path != nullptr && record->path[0] != '\0';
}

// The GPU layer's format codes of the output texture.
constexpr GpuFormat kOutputFloat16Rgba = 812128;
constexpr GpuFormat kOutputUnorm8Rgba = 660560;

template <class T>
void ReleaseGpuObject(T*& object)
{
    if (object != nullptr) {
        object->Release();
    }
    object = nullptr;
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
    ReleaseOutputTexture();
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
        const Result described = m_video->Player().FillVideoInfo(&m_info);
        if (Failed(described)) {
            return described;
        }
        return CreateOutputTexture(m_info);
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

Result MoviePlayer::CreateOutputTexture(const MovieVideoInfo& info)
{
    ReleaseOutputTexture();
    GpuFormat format = 0;
    switch (info.pixelFormat) {
    case 1: format = kOutputFloat16Rgba; break;
    case 2: format = kOutputUnorm8Rgba; break;
    default: return kResultMovieNoOutput;
    }
    if (info.width <= 0 || info.width > UINT16_MAX || info.height <= 0 || info.height > UINT16_MAX) {
        return kResultMovieNoOutput;
    }
    GpuTexture2DDesc desc;
    desc.width = static_cast<uint16_t>(info.width);
    desc.height = static_cast<uint16_t>(info.height);
    desc.mipCount = 1;
    desc.format = format;
    desc.bindFlags = kGpuBindShaderResource | kGpuBindRenderTarget | kGpuBindUnorderedAccess;
    m_texture = CreateGpuTexture(desc);
    const GpuViewDesc view{format};
    if (m_texture != nullptr) {
        m_shaderResourceView = CreateShaderResourceView(m_texture, view);
        m_renderTargetView = CreateRenderTargetView(m_texture, view);
        m_unorderedAccessView = CreateUnorderedAccessView(m_texture, view);
    }
    if (m_texture == nullptr || m_shaderResourceView == nullptr || m_renderTargetView == nullptr ||
        m_unorderedAccessView == nullptr) {
        ReleaseOutputTexture();
        return kResultMovieNoOutput;
    }
    return 0;
}

void MoviePlayer::ReleaseOutputTexture()
{
    ReleaseGpuObject(m_shaderResourceView);
    ReleaseGpuObject(m_renderTargetView);
    ReleaseGpuObject(m_unorderedAccessView);
    ReleaseGpuObject(m_texture);
}

void MoviePlayer::Close()
{
    if (m_group != nullptr) {
        m_group->Close();
    }
    ReleaseOutputTexture();
    m_info = MovieVideoInfo{};
    m_frames = MovieFrameSet{};
    m_state = kStateIdle;
}
