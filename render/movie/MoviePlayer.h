#pragma once
// MoviePlayer: a small media graph that plays one movie: a video source over the renderer's
// video player and, when the movie has a separate sound, an audio source over a sound-manager
// stream, driven together through a media group. The player's own states: 0 idle, 1 opening,
// 2 ready, 3 playing, 4 paused, 5 finished, 6 failed to open; a call in a state that does not
// allow it answers 0x96140001 and changes nothing. Each step hands out the current frame set.
// The player owns the output texture into which the renderer's video pass writes the frames: made
// when the movie becomes ready (16-bit float RGBA for pixel format 1, 8-bit RGBA for 2), with its
// shader-resource, render-target and unordered-access views; without it the player still plays
// and the registry draws nothing for it.
// Main thread; the registry's lock guards the players it lists.
#include <cstdint>

#include "platform/core/Result.h"
#include "render/VideoPlayer.h"

class GpuResource;
class GpuView;
class MediaGroup;
class MovieAudioSource;
class MovieVideoSource;

constexpr Result kResultMovieBadState = ResultCode(0x96140001);
// The output texture could not be made (an unknown pixel format, or a texture or view refused).
constexpr Result kResultMovieNoOutput = -1;

// A source of a movie: its path and kind (1, a file).
struct MovieSourceRecord {
    const char* path = nullptr;
    int32_t kind = 1;
};

class MoviePlayer {
public:
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateOpening = 1;
    static constexpr int32_t kStateReady = 2;
    static constexpr int32_t kStatePlaying = 3;
    static constexpr int32_t kStatePaused = 4;
    static constexpr int32_t kStateFinished = 5;
    static constexpr int32_t kStateFailed = 6;

    MoviePlayer();
    virtual ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Makes the two sources and the group; false (nothing kept) when they cannot be had.
    bool Create(bool draw);
    // From state 0 only. The audio source joins when `audio` has a path and the sound manager
    // exists and is enabled. A failed open leaves the player failed (6) and answers the code.
    Result Open(const MovieSourceRecord& video, const MovieSourceRecord* audio);
    Result Open(const char* videoPath, const char* audioPath = nullptr);
    // One step: an opening player becomes ready, a playing one advances and finishes.
    virtual Result Update();
    Result PlayFrom(double seconds);
    virtual Result Pause();
    virtual Result Resume();
    Result GetVideoInfo(MovieVideoInfo* out) const;
    double GetPlaybackTime() const;
    // Back to idle from any state; the sources stay made.
    void Close();
    // Close, then the group and both sources go.
    void Destroy();

    virtual int32_t GetState() const { return m_state; }
    bool DrawsOverTheView() const { return m_draw; }
    const MovieFrameSet& GetFrameSet() const { return m_frames; }
    bool HasAudio() const;

    // Releases any output texture, then makes the one `info` asks for; -1 (no texture kept)
    // for a pixel format other than 1 and 2 or when the texture or a view cannot be made. The
    // ready step runs it.
    Result CreateOutputTexture(const MovieVideoInfo& info);
    GpuResource* GetOutputTexture() const { return m_texture; }
    GpuView* GetShaderResourceView() const { return m_shaderResourceView; }
    GpuView* GetRenderTargetView() const { return m_renderTargetView; }
    GpuView* GetUnorderedAccessView() const { return m_unorderedAccessView; }

private:
    void ReleaseOutputTexture();

    MovieVideoSource* m_video = nullptr;
    MovieAudioSource* m_audio = nullptr;
    MediaGroup* m_group = nullptr;
    GpuResource* m_texture = nullptr;
    GpuView* m_shaderResourceView = nullptr;
    GpuView* m_renderTargetView = nullptr;
    GpuView* m_unorderedAccessView = nullptr;
    MovieVideoInfo m_info;
    MovieFrameSet m_frames;
    int32_t m_state = kStateIdle;
    bool m_draw = false;
};
