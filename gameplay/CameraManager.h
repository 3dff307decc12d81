#pragma once
// CameraManager: the three cameras. One instance, created by the world-system builder and reached
// through g_cameraManager from then until the builder's destroy pass; its world-system operations
// do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class CameraManager : public WorldObject<CameraManager> {
public:
    CameraManager() = default;
    ~CameraManager() override;
};

extern CameraManager* g_cameraManager;
