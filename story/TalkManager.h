#pragma once
// TalkManager: the talk line providers. One instance, created by the world-system builder and
// reached through g_talkManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class TalkManager : public WorldObject<TalkManager> {
public:
    TalkManager() = default;
    ~TalkManager() override;
};

extern TalkManager* g_talkManager;
