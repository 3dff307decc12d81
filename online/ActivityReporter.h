#pragma once
// ActivityReporter: reports game activities to the storefront. One instance, created by the world-
// system builder and reached through g_activityReporter from then until the builder's destroy pass;
// its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ActivityReporter : public WorldObject<ActivityReporter> {
public:
    ActivityReporter() = default;
    ~ActivityReporter() override;
};

extern ActivityReporter* g_activityReporter;
