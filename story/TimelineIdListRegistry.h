#pragma once
// TimelineIdListRegistry: reference-counted timeline id lists. One instance, created by the world-
// system builder and reached through g_timelineIdListRegistry from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class TimelineIdListRegistry : public WorldObject<TimelineIdListRegistry> {
public:
    TimelineIdListRegistry() = default;
    ~TimelineIdListRegistry() override;
};

extern TimelineIdListRegistry* g_timelineIdListRegistry;
