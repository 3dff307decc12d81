#pragma once
// PartyTalkManager: party talk. One instance, created by the world-system builder and reached
// through g_partyTalkManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PartyTalkManager : public WorldObject<PartyTalkManager> {
public:
    PartyTalkManager() = default;
    ~PartyTalkManager() override;
};

extern PartyTalkManager* g_partyTalkManager;
