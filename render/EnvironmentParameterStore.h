#pragma once
// EnvironmentParameterStore: stored copies of environment parameter sets. One instance, created by
// the world-system builder and reached through g_environmentParameterStore from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EnvironmentParameterStore : public WorldObject<EnvironmentParameterStore> {
public:
    EnvironmentParameterStore() = default;
    ~EnvironmentParameterStore() override;
};

extern EnvironmentParameterStore* g_environmentParameterStore;
