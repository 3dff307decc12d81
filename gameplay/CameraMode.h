#pragma once
// CameraMode: one mode of a camera's mode stack, as the game side queries it. A mode that does
// not supply its own view answers false and zeros.
#include <cstdint>

class CameraMode {
public:
    virtual ~CameraMode() = default;

    // Whether the mode supplies its own view parameters.
    virtual bool HasViewOverride() const { return false; }
    // The mode's stored view parameters, index 0 to 3.
    virtual float GetViewParameter(uint32_t index) const
    {
        (void)index;
        return 0.0f;
    }
    // Whether the mode holds the view fixed against blends of other modes.
    virtual bool IsViewHeld() const { return false; }
};
