#pragma once
// VideoDecoder: one movie file played into CPU planes. Opened by file name; Play starts the
// clock at the current position, Update advances it and decodes up to it: the picture is the
// first frame at or after the clock. Seek moves to a time (the next Update shows the frame
// there); the movie finishes after its last frame. One thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

// Answers are 0 or a negative code of the video module.

namespace host {

// An open that cannot be served (no file, no video stream, no decoder).
constexpr int32_t kResultVideoOpenFailed = static_cast<int32_t>(0x960e0003u);
// An operation in a state that does not allow it, or a decode error.
constexpr int32_t kResultVideoBadState = static_cast<int32_t>(0x960e0001u);

enum class VideoState : int32_t { kIdle = 0, kReady = 1, kPlaying = 2, kPaused = 3, kFinished = 4 };

struct VideoPlane {
    std::vector<uint8_t> bytes;
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The current picture: up to three planes as the decoder gives them (planar YUV in the movies
// the program writes) and its time.
struct VideoPicture {
    VideoPlane planes[3];
    int32_t planeCount = 0;
    int32_t pixelFormat = -1;  // the decoder's own format number
    int64_t timeMs = -1;       // -1: no picture yet
};

// Starts and stops the library's support for the run (network and log set-up). Idempotent.
void StartVideoSupport();
void StopVideoSupport();
bool IsVideoSupportStarted();

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int32_t Open(const char* fileName);
    void Close();

    int32_t Play();
    int32_t Pause();
    int32_t Resume();
    int32_t Stop();
    int32_t Seek(int64_t timeMs);
    // Advances a playing movie by `elapsedMs` and decodes the frames whose time has come.
    int32_t Update(int64_t elapsedMs);

    VideoState GetState() const;
    int64_t GetTimeMs() const;
    int64_t GetDurationMs() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    const VideoPicture& GetPicture() const;

private:
    struct Stream;
    int32_t DecodeUntil(int64_t timeMs);
    std::unique_ptr<Stream> m_stream;
    VideoPicture m_picture;
    VideoState m_state = VideoState::kIdle;
    int64_t m_clockMs = 0;
};

}  // namespace host
