#pragma once
// MovieAudioSource: the separate sound of a movie, played as a stream of the sound manager. It
// is ready once the stream is loaded; when the manager gives the stream's slot up while it
// opens, the source stops and answers 0x96140009. Main thread.
#include <string>

#include "render/movie/MediaComponent.h"
#include "sound/SoundManager.h"

constexpr Result kResultMovieAudioMissing = ResultCode(0x96140009);

class MovieAudioSource final : public MediaComponent {
public:
    ~MovieAudioSource() override;

    void SetPath(const char* path) { m_path = path != nullptr ? path : ""; }
    const std::string& GetPath() const { return m_path; }

    // 0x96140009 when the file (language 0, quality variants first) is found nowhere; the
    // manager's answer when it cannot make the stream.
    Result Open() override;
    Result Close() override;
    Result Update(double seconds) override;
    Result StartAt(double seconds) override;
    Result Stop() override;
    Result Pause() override;
    Result Resume() override;
    Result Seek(double seconds) override;
    Result SeekToClock(int64_t clock) override;
    bool IsReady() const override;
    bool IsPlaying() const override;
    bool IsPaused() const override;

    const SoundHandle& GetHandle() const { return m_handle; }

private:
    std::string m_path;
    SoundHandle m_handle;
};
