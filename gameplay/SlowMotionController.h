#pragma once
// SlowMotionController: slow motion. One instance, created by the world-system builder and reached
// through g_slowMotionController from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class SlowMotionController : public WorldObject<SlowMotionController> {
public:
    SlowMotionController() = default;
    ~SlowMotionController() override;
};

extern SlowMotionController* g_slowMotionController;
