#include "render/VideoPlayer.h"

namespace {

// The decoder's answers are its own codes; a refused step is the player's "not open" code only
// when nothing is open, and the decoder's otherwise.
Result FromDecoder(int32_t answer)
{
    return answer < 0 ? static_cast<Result>(answer) : kResultOk;
}

}  // namespace

Result VideoPlayer::Update()
{
    if (!IsOpen())
        return kResultVideoPlayerNotOpen;
    return FromDecoder(m_decoder.Update(kFrameMs));
}

Result VideoPlayer::Open(const char* fileName)
{
    Close();
    if (fileName == nullptr || m_decoder.Open(fileName) < 0)
        return kResultVideoPlayerNotOpen;
    m_open = true;
    return kResultOk;
}

Result VideoPlayer::Close()
{
    if (!IsOpen())
        return kResultVideoPlayerNotOpen;
    m_decoder.Close();
    m_open = false;
    return kResultOk;
}

Result VideoPlayer::Play()
{
    if (!IsOpen())
        return kResultVideoPlayerNotOpen;
    if (m_decoder.GetState() == host::VideoState::kFinished) {
        const Result rewound = FromDecoder(m_decoder.Seek(0));
        if (Failed(rewound))
            return rewound;
    }
    return FromDecoder(m_decoder.Play());
}

Result VideoPlayer::Stop()
{
    return IsOpen() ? FromDecoder(m_decoder.Stop()) : kResultVideoPlayerNotOpen;
}

Result VideoPlayer::Pause()
{
    return IsOpen() ? FromDecoder(m_decoder.Pause()) : kResultVideoPlayerNotOpen;
}

Result VideoPlayer::Resume()
{
    return IsOpen() ? FromDecoder(m_decoder.Resume()) : kResultVideoPlayerNotOpen;
}

Result VideoPlayer::SeekToFrame(int64_t frame)
{
    return SeekToMilliseconds(frame * 1000 / 30);
}

Result VideoPlayer::SeekToMilliseconds(int64_t milliseconds)
{
    return IsOpen() ? FromDecoder(m_decoder.Seek(milliseconds)) : kResultVideoPlayerNotOpen;
}

Result VideoPlayer::FillFrameSet(MovieFrameSet* out) const
{
    if (!IsOpen() || out == nullptr)
        return kResultVideoPlayerNotOpen;
    const host::VideoPicture& picture = m_decoder.GetPicture();
    out->picture = picture.timeMs >= 0 ? &picture : nullptr;
    out->timeMs = m_decoder.GetTimeMs();
    return kResultOk;
}

Result VideoPlayer::FillVideoInfo(MovieVideoInfo* out) const
{
    if (!IsOpen() || out == nullptr)
        return kResultVideoPlayerNotOpen;
    out->width = m_decoder.GetWidth();
    out->height = m_decoder.GetHeight();
    // The decoded planes are 8-bit: the output is 8-bit RGBA.
    out->pixelFormat = 2;
    return kResultOk;
}

int64_t VideoPlayer::GetTimeMs() const
{
    return IsOpen() ? m_decoder.GetTimeMs() : 0;
}

bool VideoPlayer::IsIdle() const
{
    return IsOpen() && m_decoder.GetState() == host::VideoState::kIdle;
}

bool VideoPlayer::IsOpening() const
{
    // The decoder opens the file at once: a player is never seen opening.
    return false;
}

bool VideoPlayer::IsReady() const
{
    return IsOpen() && m_decoder.GetState() == host::VideoState::kReady;
}

bool VideoPlayer::IsPlaying() const
{
    return IsOpen() && m_decoder.GetState() == host::VideoState::kPlaying;
}

bool VideoPlayer::IsPaused() const
{
    return IsOpen() && m_decoder.GetState() == host::VideoState::kPaused;
}

bool VideoPlayer::IsFinished() const
{
    return IsOpen() && m_decoder.GetState() == host::VideoState::kFinished;
}
