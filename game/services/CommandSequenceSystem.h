#pragma once
// CommandSequenceSystem: the data-driven command sequences. One instance, created by the world-
// system builder and reached through g_commandSequenceSystem from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CommandSequenceSystem : public WorldObject<CommandSequenceSystem> {
public:
    CommandSequenceSystem() = default;
    ~CommandSequenceSystem() override;
};

extern CommandSequenceSystem* g_commandSequenceSystem;
