#include "render/movie/MovieVideoSource.h"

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
    const Result opened = m_player.Open(fileName.c_str());
    if (Failed(opened)) {
        return opened;
    }
    m_state = kOpening;
    return 0;
}

Result MovieVideoSource::Close()
{
    m_player.Close();
    m_state = kStopped;
    return 0;
}

Result MovieVideoSource::Update(double)
{
    return m_player.Update();
}

Result MovieVideoSource::Start()
{
    const Result sought = m_player.SeekToMilliseconds(0);
    return Failed(sought) ? sought : m_player.Play();
}

Result MovieVideoSource::StartAt(double seconds)
{
    if (seconds > 0.0) {
        const Result sought = m_player.SeekToMilliseconds(static_cast<int64_t>(seconds * 1000.0));
        if (Failed(sought)) {
            return sought;
        }
    }
    return m_player.Play();
}

Result MovieVideoSource::Stop()
{
    return m_player.Stop();
}

Result MovieVideoSource::Pause()
{
    return m_player.Pause();
}

Result MovieVideoSource::Resume()
{
    return m_player.Resume();
}

Result MovieVideoSource::Seek(double seconds)
{
    return m_player.SeekToMilliseconds(static_cast<int64_t>(seconds * 1000.0));
}

Result MovieVideoSource::SeekToClock(int64_t clock)
{
    // Clock units of 1/300000 s, at 30 frames a second.
    return m_player.SeekToFrame(clock * 30 / 300000);
}
