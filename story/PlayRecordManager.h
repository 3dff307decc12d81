#pragma once
// PlayRecordManager: the play records. One instance, created by the world-system builder and
// reached through g_playRecordManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlayRecordManager : public WorldObject<PlayRecordManager> {
public:
    PlayRecordManager() = default;
    ~PlayRecordManager() override;
};

extern PlayRecordManager* g_playRecordManager;
