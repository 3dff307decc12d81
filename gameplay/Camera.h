#pragma once
// Camera: one of the camera manager's cameras as gameplay code sees it: where it looks from and
// at, its vertical field of view, the viewport it draws into, and the modifiers that adjust its
// look each frame. Owned by the CameraManager; main thread.
#include <cstdint>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

// What a camera modifier may change: the eye, the target, the up vector and a vertical factor.
struct CameraLook {
    WorldPosition eye;
    WorldPosition target;
    Vector3 up{0.0f, 1.0f, 0.0f};
    float verticalFactor = 1.0f;
};

class CameraModifier {
public:
    virtual ~CameraModifier() = default;
    virtual void Apply(CameraLook& look) = 0;
};

struct CameraViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class Camera {
public:
    static constexpr float kDefaultAspect = 1.7777778f;

    CameraLook look;
    float verticalFov = 1.0f;  // radians
    CameraViewport viewport;
    // The camera's view: without one it does not project.
    bool hasView = false;

    // The aspect of the view; the viewport's when there is no view, 16:9 without a viewport.
    float GetAspect() const;
    bool HasViewport() const { return viewport.width > 0.0f && viewport.height > 0.0f; }
    // The pixel position of a world point (viewport origin included); false behind the camera
    // or without a view and viewport.
    bool ProjectToScreen(const Vector3& point, float* x, float* y) const;
    // The ray through a normalised screen point (0..1, y down): its origin on the eye and its
    // unit direction; false without a view.
    bool ScreenRay(float x, float y, Vector3* origin, Vector3* direction) const;
    // The unit forward, screen-right and screen-up axes of the look.
    void GetAxes(Vector3* forward, Vector3* side, Vector3* up) const;

    void AddModifier(CameraModifier* modifier);
    void RemoveModifier(CameraModifier* modifier);
    bool HasModifier(const CameraModifier* modifier) const;
    // The look after every modifier in order.
    CameraLook ModifiedLook() const;

private:
    std::vector<CameraModifier*> m_modifiers;
};
