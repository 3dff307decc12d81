#include "data/resource/MovieVideoSource.h"

#include "data/path/ResourcePath.h"
#include "data/storage/StorageSystem.h"

namespace {

// Movies other than the action and how-to clips come in a full- and a low-quality variant.
bool HasQualityVariants(const std::string& path)
{
    if (path.rfind("movie/", 0) != 0) {
        return false;
    }
    static const char* const kSingleQuality[] = {
        "movie/action/",       "movie/howto/",        "movie/dlc2/action/",       "movie/dlc2/howto/",
        "movie/dlc3/action/",  "movie/dlc3/howto/",   "movie/dlc2_patch/action/", "movie/dlc2_patch/howto/",
        "movie/dlc3_patch/action/", "movie/dlc3_patch/howto/",
    };
    for (const char* folder : kSingleQuality) {
        if (path.find(folder) != std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result MovieVideoSource::Open()
{
    std::string fileName = m_path;
    if (StorageSystem* storage = StorageSystem::Get()) {
        ResourcePath path(m_path.c_str());
        if (HasQualityVariants(m_path)) {
            path.SetFlags(static_cast<uint8_t>(path.Flags() | kPathQualityVariants | 0x40));
        }
        const Result resolved = storage->ResolvePath(&fileName, path, StorageFolder::ContentRoot, false, true, nullptr);
        if (Failed(resolved)) {
            return resolved;
        }
    }
    const int32_t opened = m_decoder.Open(fileName.c_str());
    if (opened < 0) {
        return opened;
    }
    m_state = kOpening;
    return 0;
}

Result MovieVideoSource::Close()
{
    m_decoder.Close();
    m_state = kStopped;
    return 0;
}

Result MovieVideoSource::Update(double seconds)
{
    const double elapsed = seconds > m_lastSeconds ? seconds - m_lastSeconds : 0.0;
    m_lastSeconds = seconds;
    return m_decoder.Update(static_cast<int64_t>(elapsed * 1000.0));
}

Result MovieVideoSource::Start()
{
    return StartAt(0.0);
}

Result MovieVideoSource::StartAt(double seconds)
{
    if (seconds > 0.0) {
        const int32_t sought = m_decoder.Seek(static_cast<int64_t>(seconds * 1000.0));
        if (sought < 0) {
            return sought;
        }
    } else if (m_decoder.GetState() == host::VideoState::kFinished) {
        m_decoder.Seek(0);
    }
    m_lastSeconds = seconds;
    return m_decoder.Play();
}

Result MovieVideoSource::Stop()
{
    return m_decoder.Stop();
}

Result MovieVideoSource::Pause()
{
    return m_decoder.Pause();
}

Result MovieVideoSource::Resume()
{
    return m_decoder.Resume();
}

Result MovieVideoSource::Seek(double seconds)
{
    return m_decoder.Seek(static_cast<int64_t>(seconds * 1000.0));
}

Result MovieVideoSource::SeekToClock(int64_t clock)
{
    // Clock units of 1/300000 s, at 30 frames a second.
    const int64_t frame = clock * 30 / 300000;
    return m_decoder.Seek(frame * 1000 / 30);
}

bool MovieVideoSource::IsReady() const
{
    return m_decoder.GetState() == host::VideoState::kReady;
}

bool MovieVideoSource::IsPlaying() const
{
    return m_decoder.GetState() == host::VideoState::kPlaying;
}

bool MovieVideoSource::IsPaused() const
{
    return m_decoder.GetState() == host::VideoState::kPaused;
}

bool MovieVideoSource::IsFinished() const
{
    return m_decoder.GetState() == host::VideoState::kFinished;
}
