#pragma once
// PartySystem: the party. One instance, created by the world-system builder and reached through
// g_partySystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

class PartySystem : public WorldObject<PartySystem> {
public:
    PartySystem() = default;
    ~PartySystem() override;
};

extern PartySystem* g_partySystem;
