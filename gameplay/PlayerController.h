#pragma once
// PlayerController: the player. One instance, created by the world-system builder and reached
// through g_playerController from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlayerController : public WorldObject<PlayerController> {
public:
    PlayerController() = default;
    ~PlayerController() override;
};

extern PlayerController* g_playerController;
