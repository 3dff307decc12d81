#pragma once
// CameraManager: the three cameras. One instance, created by the world-system builder and reached
// through g_cameraManager from then until the builder's destroy pass; its world-system operations
// do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"
#include "gameplay/Camera.h"

// How look input turns the camera, one set for pads and one for the mouse.
struct CameraControlSettings {
    static constexpr uint32_t kInvertHorizontal = 1u << 0;
    static constexpr uint32_t kInvertVertical = 1u << 1;

    uint32_t flags = 0;
    float horizontalSensitivity = 1.0f;
    float verticalSensitivity = 1.0f;
};

class CameraManager : public WorldObject<CameraManager> {
public:
    CameraManager() = default;
    ~CameraManager() override;

    // The camera manager world system, or null before the world-system builder made it.
    static CameraManager* GetInstance();

    static constexpr uint32_t kCameraCount = 3;

    // Camera `index` while it is in use, or null.
    Camera* FindCamera(uint32_t index);
    // Puts a camera in use or out of it.
    void SetCameraInUse(uint32_t index, bool inUse);

    CameraControlSettings padControls;
    CameraControlSettings mouseControls;

private:
    Camera m_cameras[kCameraCount];
    bool m_inUse[kCameraCount] = {};
};

extern CameraManager* g_cameraManager;
