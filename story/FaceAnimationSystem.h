#pragma once
// FaceAnimationSystem: the face animation timelines of characters. One instance, created by the
// world-system builder and reached through g_faceAnimationSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class FaceAnimationSystem : public WorldObject<FaceAnimationSystem> {
public:
    FaceAnimationSystem() = default;
    ~FaceAnimationSystem() override;
};

extern FaceAnimationSystem* g_faceAnimationSystem;
