#pragma once
// MovieRegistry: the movie players of the video playback. Players join and leave under the
// list's lock; the game loop pauses the playing ones when the window loses focus and resumes
// them when it comes back, and advances every player once per frame.
//
// One instance, created by the world-system builder (before every world system) and reached
// through g_movieRegistry; not a world system: the game loop destroys it last. The list does
// not own its players.
#include <cstdint>
#include <vector>

#include "render/movie/MoviePlayer.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"

class MovieRegistry : public WorldObject<MovieRegistry, WorldObjectRoot> {
public:
    MovieRegistry() = default;
    ~MovieRegistry() override;

    // False when the player is listed already.
    bool Add(MoviePlayer* player);
    bool Remove(MoviePlayer* player);

    // Pauses only the players that are playing.
    void PauseAll();
    void ResumeAll();
    // One Update of every player.
    void AdvanceAll();

    uint32_t Count();

private:
    host::CriticalSection m_lock;
    std::vector<MoviePlayer*> m_players;
};

extern MovieRegistry* g_movieRegistry;
