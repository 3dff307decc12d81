#pragma once
// Game controllers and the mouse device as the input layer expects them: up to four pads read
// as XInput-style users 0-3 (a packed button word, 8-bit triggers, 16-bit signed sticks, two
// motor speeds), and a mouse device that reports relative motion since the last read and the
// state of its buttons. The machine's devices come through SDL2 (game controllers, the mouse
// state kept by the window pump); tests install a fake backend (FakeInputBackend.h).
// Main thread only.
#include <cstdint>

namespace host {

constexpr uint32_t kMaxGamepadUsers = 4;

// Button bits of GamepadState::buttons.
constexpr uint16_t kGamepadDpadUp = 0x0001;
constexpr uint16_t kGamepadDpadDown = 0x0002;
constexpr uint16_t kGamepadDpadLeft = 0x0004;
constexpr uint16_t kGamepadDpadRight = 0x0008;
constexpr uint16_t kGamepadStart = 0x0010;
constexpr uint16_t kGamepadBack = 0x0020;
constexpr uint16_t kGamepadLeftThumb = 0x0040;
constexpr uint16_t kGamepadRightThumb = 0x0080;
constexpr uint16_t kGamepadLeftShoulder = 0x0100;
constexpr uint16_t kGamepadRightShoulder = 0x0200;
constexpr uint16_t kGamepadA = 0x1000;
constexpr uint16_t kGamepadB = 0x2000;
constexpr uint16_t kGamepadX = 0x4000;
constexpr uint16_t kGamepadY = 0x8000;

struct GamepadState {
    uint32_t packet = 0;  // changes whenever the state changes
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;  // sticks: up and right positive
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

// Mouse device buttons, in the device's order: left, right, middle, first extra, second extra.
constexpr uint32_t kMouseDeviceButtons = 8;
struct MouseDeviceState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[kMouseDeviceButtons] = {};  // top bit set: down
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // False when no pad is connected as `user`.
    virtual bool GetGamepadState(uint32_t user, GamepadState* state) = 0;
    // Motor speeds 0..65535 (left: the large motor); false when `user` is not connected.
    virtual bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right) = 0;
    // Opens the mouse device; false when there is none.
    virtual bool OpenMouse() = 0;
    virtual void CloseMouse() = 0;
    // Takes the relative motion gathered since the last call; false when the device is lost.
    virtual bool ReadMouseMotion(int32_t* dx, int32_t* dy) = 0;
    // The buttons now; false when the device is lost.
    virtual bool ReadMouseButtons(uint8_t buttons[kMouseDeviceButtons]) = 0;
};

// The backend in use: the one installed by SetInputBackend, else the SDL backend.
InputBackend& GetInputBackend();
// Installs a backend (tests); null goes back to the SDL backend.
void SetInputBackend(InputBackend* backend);
// Closes the SDL backend's controllers and stops its subsystem (end of the run and tests).
void ShutdownInputDevices();

}  // namespace host
