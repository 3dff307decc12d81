#pragma once
// Readers of the two analog sticks and the pointer for character states, behaviour controllers
// and camera modes: axis values from the frame's input actions with a dead zone, a jitter filter
// against the move-stick pair the player controller stored, the choice between stick and mouse,
// and the camera control settings (inversion, sensitivity) of the camera manager. Free
// functions; main thread (they read the player controller and camera manager when those exist).
#include <cstdint>

class InputActionState;

// The caller's record of its last look input.
struct CameraInputRecord {
    static constexpr uint8_t kFromMouse = 1u << 0;

    float horizontal = 0.0f;
    float vertical = 0.0f;
    uint8_t flags = 0;
};

// x in [-1, 1] with a 10 % dead zone removed: 0 below 0.1, then (|x| - 0.1) / 0.9 with x's sign.
float ApplyStickDeadZone(float x);
// The move stick, -100 to 100; a value within one unit of the stored one gives the stored one,
// except at full deflection.
int32_t GetMoveStickX(const InputActionState& input);
int32_t GetMoveStickY(const InputActionState& input);
float GetMoveStickXUnit(const InputActionState& input);
float GetMoveStickYUnit(const InputActionState& input);
// The look stick or the pointer motion of `frameSeconds`, whichever moved more (ties: the stick);
// true when the stick was used.
bool ReadLookInput(int32_t* outX, int32_t* outY, float frameSeconds, const InputActionState& input);
// The record's values, each negated unless its inversion bit of the control set (mouse or pad,
// by the record's source) is set.
void ApplyLookInversion(float* outX, float* outY, const CameraInputRecord& record);
// Camera rotation from the look stick or the pointer, scaled by the frame time (0.01 per unit,
// or a fixed 0.01 with `fixedStep`) and the given scales, and by the control set's
// sensitivities when asked; true when the stick was used.
bool ReadCameraRotationInput(float* outX, float* outY, float frameSeconds, float scaleX, float scaleY,
                             const InputActionState& input, bool applySensitivity, bool fixedStep);
