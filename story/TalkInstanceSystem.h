#pragma once
// TalkInstanceSystem: the talk instances. One instance, created by the world-system builder and
// reached through g_talkInstanceSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class TalkInstanceSystem : public WorldObject<TalkInstanceSystem> {
public:
    TalkInstanceSystem() = default;
    ~TalkInstanceSystem() override;
};

extern TalkInstanceSystem* g_talkInstanceSystem;
