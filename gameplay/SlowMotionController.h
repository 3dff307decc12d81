#pragma once
// SlowMotionController: slow motion. One instance, created by the world-system builder and reached
// through g_slowMotionController from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class SlowMotionController : public WorldObject<SlowMotionController> {
public:
    SlowMotionController() = default;
    ~SlowMotionController() override;

    // Set while the battle voice of slow motion is due; entering battle clears it.
    bool battleVoice = false;
    // Set while character voices are kept quiet.
    bool voiceSuppressed = false;
    // Set while slow motion runs, and its current value (0 when none is applied).
    bool active = false;
    float value = 0.0f;
};

extern SlowMotionController* g_slowMotionController;
