#pragma once
// MovieVideoSource: the picture of a movie, played by the renderer's video player from the file
// its path resolves to (through the storage system: a pack member, a quality variant or a loose
// file; the path itself without a storage system). Its state tests ask the video player.
#include <string>

#include "render/VideoPlayer.h"
#include "render/movie/MediaComponent.h"

class MovieVideoSource final : public MediaComponent {
public:
    void SetPath(const char* path) { m_path = path != nullptr ? path : ""; }
    const std::string& GetPath() const { return m_path; }

    Result Open() override;
    Result Close() override;
    Result Update(double seconds) override;
    Result Start() override;
    Result StartAt(double seconds) override;
    Result Stop() override;
    Result Pause() override;
    Result Resume() override;
    Result Seek(double seconds) override;
    Result SeekToClock(int64_t clock) override;
    bool IsReady() const override { return m_player.IsReady(); }
    bool IsPlaying() const override { return m_player.IsPlaying(); }
    bool IsPaused() const override { return m_player.IsPaused(); }
    bool IsIdle() const override { return m_player.IsIdle(); }
    // A finished movie is the stopped state of the source.
    bool IsStopped() const override { return m_player.IsFinished(); }
    bool IsFinished() const { return m_player.IsFinished(); }

    VideoPlayer& Player() { return m_player; }
    const VideoPlayer& Player() const { return m_player; }

private:
    std::string m_path;
    VideoPlayer m_player;
};
