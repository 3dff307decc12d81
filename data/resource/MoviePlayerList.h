#pragma once
// MoviePlayerList: the movie players of the video playback: pauses and resumes them and hands the
// frames of playing movies to the renderer through its render hook. One instance, created by the
// world-system builder and reached through g_moviePlayerList; not a world system: the game loop
// destroys it itself after the teardown passes. Main thread only.
#include "game/world/WorldObject.h"

class MoviePlayerList : public WorldObject<MoviePlayerList, WorldObjectRoot> {
public:
    MoviePlayerList() = default;
    ~MoviePlayerList() override;
};

extern MoviePlayerList* g_moviePlayerList;
