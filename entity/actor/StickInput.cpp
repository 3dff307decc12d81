#include "entity/actor/StickInput.h"

#include <cmath>
#include <cstdlib>

#include "gameplay/CameraManager.h"
#include "gameplay/PlayerController.h"
#include "platform/input/InputActionState.h"

namespace {

// Input actions of the two sticks.
constexpr uint32_t kMoveUp = 3;
constexpr uint32_t kMoveDown = 4;
constexpr uint32_t kMoveLeft = 5;
constexpr uint32_t kMoveRight = 6;
constexpr uint32_t kLookUp = 8;
constexpr uint32_t kLookDown = 9;
constexpr uint32_t kLookLeft = 10;
constexpr uint32_t kLookRight = 11;

int32_t AnalogPair(const InputActionState& input, uint32_t plus, uint32_t minus)
{
    return static_cast<int32_t>(input.GetAnalogValue(plus)) - static_cast<int32_t>(input.GetAnalogValue(minus));
}

// A steady stick reads back the stored value, so that a one-unit flutter does not move the
// character; a full deflection is always taken as read.
int32_t FilterAgainstStored(int32_t value, const int32_t* stored)
{
    if (stored != nullptr && std::abs(value) < 100 && std::abs(*stored - value) <= 1) {
        return *stored;
    }
    return value;
}

const CameraControlSettings& ControlSet(bool mouse)
{
    static const CameraControlSettings kDefaultControls;
    if (g_cameraManager == nullptr) {
        return kDefaultControls;
    }
    return mouse ? g_cameraManager->mouseControls : g_cameraManager->padControls;
}

int64_t SquaredLength(int64_t x, int64_t y)
{
    return x * x + y * y;
}

}  // namespace

float ApplyStickDeadZone(float x)
{
    const float magnitude = std::fabs(x);
    if (magnitude < 0.1f) {
        return 0.0f;
    }
    const float scaled = magnitude * 1.1111112f - 0.111111164f;
    return x < 0.0f ? -scaled : scaled;
}

int32_t GetMoveStickX(const InputActionState& input)
{
    return FilterAgainstStored(AnalogPair(input, kMoveRight, kMoveLeft),
                               g_playerController != nullptr ? &g_playerController->storedMoveStickX : nullptr);
}

int32_t GetMoveStickY(const InputActionState& input)
{
    return FilterAgainstStored(AnalogPair(input, kMoveUp, kMoveDown),
                               g_playerController != nullptr ? &g_playerController->storedMoveStickY : nullptr);
}

float GetMoveStickXUnit(const InputActionState& input)
{
    return ApplyStickDeadZone(static_cast<float>(GetMoveStickX(input)) * 0.01f);
}

float GetMoveStickYUnit(const InputActionState& input)
{
    return ApplyStickDeadZone(static_cast<float>(GetMoveStickY(input)) * 0.01f);
}

bool ReadLookInput(int32_t* outX, int32_t* outY, float frameSeconds, const InputActionState& input)
{
    const int32_t stickX = AnalogPair(input, kLookRight, kLookLeft);
    const int32_t stickY = AnalogPair(input, kLookUp, kLookDown);
    const int32_t mouseX = input.GetMouseDeltaX(frameSeconds);
    const int32_t mouseY = input.GetMouseDeltaY(frameSeconds);
    const bool stick = SquaredLength(stickX, stickY) >= SquaredLength(mouseX, mouseY);
    if (outX != nullptr) {
        *outX = stick ? stickX : mouseX;
    }
    if (outY != nullptr) {
        *outY = stick ? stickY : mouseY;
    }
    return stick;
}

void ApplyLookInversion(float* outX, float* outY, const CameraInputRecord& record)
{
    const CameraControlSettings& set = ControlSet((record.flags & CameraInputRecord::kFromMouse) != 0);
    if (outX != nullptr) {
        *outX = (set.flags & CameraControlSettings::kInvertHorizontal) != 0 ? record.horizontal : -record.horizontal;
    }
    if (outY != nullptr) {
        *outY = (set.flags & CameraControlSettings::kInvertVertical) != 0 ? record.vertical : -record.vertical;
    }
}

bool ReadCameraRotationInput(float* outX, float* outY, float frameSeconds, float scaleX, float scaleY,
                             const InputActionState& input, bool applySensitivity, bool fixedStep)
{
    const float g = fixedStep ? 0.01f : frameSeconds * 0.01f;
    const CameraControlSettings& pad = ControlSet(false);
    const CameraControlSettings& mouse = ControlSet(true);

    const float padX = applySensitivity ? scaleX * pad.horizontalSensitivity : scaleX;
    const float padY = applySensitivity ? scaleY * pad.verticalSensitivity : scaleY;
    const float stickX = static_cast<float>(AnalogPair(input, kLookLeft, kLookRight)) * g * padX;
    const float stickY = static_cast<float>(AnalogPair(input, kLookDown, kLookUp)) * g * padY;

    const float mouseScaleX = applySensitivity ? scaleX * mouse.horizontalSensitivity : scaleX;
    const float mouseScaleY = applySensitivity ? scaleY * mouse.verticalSensitivity : scaleY;
    const float mouseX = -static_cast<float>(input.GetMouseDeltaX(frameSeconds)) * g * mouseScaleX;
    const float mouseY = -static_cast<float>(input.GetMouseDeltaY(frameSeconds)) * g * mouseScaleY;

    const bool stick = mouseX * mouseX + mouseY * mouseY <= stickX * stickX + stickY * stickY;
    const CameraControlSettings& set = stick ? pad : mouse;
    float x = stick ? stickX : mouseX;
    float y = stick ? stickY : mouseY;
    if ((set.flags & CameraControlSettings::kInvertHorizontal) != 0) {
        x = -x;
    }
    if ((set.flags & CameraControlSettings::kInvertVertical) != 0) {
        y = -y;
    }
    if (outX != nullptr) {
        *outX = x;
    }
    if (outY != nullptr) {
        *outY = y;
    }
    return stick;
}
