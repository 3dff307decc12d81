#pragma once
// PlayStatistics: the play-statistics counters. One instance, created by the world-system builder
// and reached through g_playStatistics from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlayStatistics : public WorldObject<PlayStatistics> {
public:
    PlayStatistics() = default;
    ~PlayStatistics() override;
};

extern PlayStatistics* g_playStatistics;
