#pragma once
// HitDetectionSystem: per-frame hit detection. One instance, created by the world-system builder
// and reached through g_hitDetectionSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class HitDetectionSystem : public WorldObject<HitDetectionSystem> {
public:
    HitDetectionSystem() = default;
    ~HitDetectionSystem() override;
};

extern HitDetectionSystem* g_hitDetectionSystem;
