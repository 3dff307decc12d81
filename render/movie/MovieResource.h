#pragma once
// MovieResource: a movie requested through the resource manager. Its load step opens a movie
// player on the resource's own path; only one movie opens at a time (others answer "again
// later" until the one opening is ready or has failed). A movie that fails to open still
// finishes its load, with the player in its failed state.
#include <atomic>
#include <cstdint>
#include <string>

#include "render/movie/MoviePlayer.h"
#include "data/resource/Resource.h"

class MovieResource final : public Resource {
public:
    static constexpr int32_t kNotStarted = 0;
    static constexpr int32_t kOpening = 1;
    static constexpr int32_t kDone = 2;

    MovieResource() = default;
    ~MovieResource() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    // The factory: `userData` is the path text of the movie's separate sound, or null.
    static Resource* Create(void* bound, void* userData);

    int32_t Update() override;

    MoviePlayer* GetPlayer() const { return m_player; }
    const std::string& GetAudioPath() const { return m_audioPath; }
    int32_t GetOpenState() const { return m_openState.load(std::memory_order_acquire); }
    // True while some movie holds the opening turn.
    static bool IsAMovieOpening();

private:
    MoviePlayer* m_player = nullptr;
    std::string m_audioPath;  // empty: the movie has no separate sound
    std::atomic<int32_t> m_openState{kNotStarted};
};
