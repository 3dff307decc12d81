#pragma once
// MovieVideoSource: the picture of a movie, played by a host video decoder from the file its
// path resolves to (a loose file of the content folder, or the path itself without a storage
// system). Its states are the decoder's.
#include <string>

#include "data/resource/MediaComponent.h"
#include "host/video/VideoDecoder.h"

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
    bool IsReady() const override;
    bool IsPlaying() const override;
    bool IsPaused() const override;
    bool IsFinished() const;

    host::VideoDecoder& Decoder() { return m_decoder; }
    const host::VideoDecoder& Decoder() const { return m_decoder; }

private:
    std::string m_path;
    host::VideoDecoder m_decoder;
    double m_lastSeconds = 0.0;
};
