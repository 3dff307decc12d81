#pragma once
// VideoPlayer: the renderer's player of one movie file. It opens the file by its full name, plays
// it one 30 fps frame per Update (so movies advance with the game's frames, not the wall clock)
// and hands out the current picture as a frame set and the video's size and output format as
// its information. Operations other than the state tests answer 0x960e0003 while no file is open;
// the tests then answer false. Made and driven by the movie player on the main thread.
#include <cstdint>

#include "host/video/VideoDecoder.h"
#include "platform/core/Result.h"

constexpr Result kResultVideoPlayerNotOpen = ResultCode(0x960e0003);

// The video's size and the pixel format the output texture takes: 1 16-bit float RGBA, 2 8-bit
// RGBA.
struct MovieVideoInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelFormat = 0;
};

// The current picture of a playing movie: its planes as the decoder gives them (CPU memory; the
// video pass turns them into the output texture) and its time.
struct MovieFrameSet {
    const host::VideoPicture* picture = nullptr;
    int64_t timeMs = 0;
};

class VideoPlayer {
public:
    static constexpr int64_t kFrameMs = 1000 / 30;

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Advances a playing movie by one frame.
    Result Update();
    // 0x960e0003 when the file cannot be played (missing, no video, no decoder).
    Result Open(const char* fileName);
    Result Close();
    Result Play();
    Result Stop();
    Result Pause();
    Result Resume();
    Result SeekToFrame(int64_t frame);
    Result SeekToMilliseconds(int64_t milliseconds);
    Result FillFrameSet(MovieFrameSet* out) const;
    Result FillVideoInfo(MovieVideoInfo* out) const;
    // The current time in milliseconds (0 while nothing is open).
    int64_t GetTimeMs() const;

    bool IsIdle() const;
    bool IsOpening() const;
    bool IsReady() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsFinished() const;

private:
    bool IsOpen() const { return m_open; }

    host::VideoDecoder m_decoder;
    bool m_open = false;
};
