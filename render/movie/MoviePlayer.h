#pragma once
// MoviePlayer: a movie's video source driven through a media group, with the player's own
// states: 0 idle, 1 opening, 2 ready, 3 playing, 4 paused, 5 finished, 6 failed to open. Calls
// in a state that does not allow them answer 0x96140001. The separate sound stream and the
// output texture join when the sound manager's streams and the renderer's video pass exist.
#include <cstdint>

#include "platform/core/Result.h"
#include "render/VideoPlayer.h"

class MediaGroup;
class MovieVideoSource;

constexpr Result kResultMovieBadState = ResultCode(0x96140001);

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

    // Makes the video source and the group; false when they cannot be had.
    bool Create(bool draw);
    // Opens the movie at `videoPath` (content path, or a file name without a storage system).
    Result Open(const char* videoPath);
    // One step: an opening player becomes ready, a playing one advances and finishes.
    virtual Result Update();
    Result PlayFrom(double seconds);
    virtual Result Pause();
    virtual Result Resume();
    Result GetVideoInfo(MovieVideoInfo* out) const;
    double GetPlaybackTime() const;
    void Close();

    virtual int32_t GetState() const { return m_state; }
    bool DrawsOverTheView() const { return m_draw; }

private:
    MovieVideoSource* m_video = nullptr;  // owned by the group while listed
    MediaGroup* m_group = nullptr;
    MovieVideoInfo m_info;
    MovieFrameSet m_frames;
    int32_t m_state = kStateIdle;
    bool m_draw = false;
};
