#pragma once
// MovieRegistry: the movie players of the video playback. Players join and leave under the
// list's lock; the game loop pauses the playing ones when the window loses focus and resumes
// them when it comes back, and advances every player once per frame. Its renderer frame hook
// hands each ready player's frame to the video pass and, for players that draw, queues their
// picture over the whole current view.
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

    // Adds RenderHook to the renderer's frame hooks when a renderer exists; answers whether it
    // did. The registry's destruction takes the hook out again.
    bool RegisterRenderHook();
    // The frame hook (main thread, inside the renderer's frame).
    static void RenderHook(void* registry);

private:
    void RenderPlayers();

    host::CriticalSection m_lock;
    std::vector<MoviePlayer*> m_players;
};

extern MovieRegistry* g_movieRegistry;
