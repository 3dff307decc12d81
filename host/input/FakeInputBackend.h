#pragma once
// A backend for tests: pads and the mouse device are plain fields the test sets; every call is
// recorded where a test needs to see it. Not thread-safe (like the real one).
#include "host/input/InputDevices.h"

namespace host {

class FakeInputBackend : public InputBackend {
public:
    struct Pad {
        bool connected = false;
        GamepadState state;
        uint16_t leftMotor = 0;
        uint16_t rightMotor = 0;
        uint32_t vibrationCalls = 0;
    };

    bool GetGamepadState(uint32_t user, GamepadState* state) override;
    bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right) override;
    bool OpenMouse() override;
    void CloseMouse() override { mouseOpen = false; }
    bool ReadMouseMotion(int32_t* dx, int32_t* dy) override;
    bool ReadMouseButtons(uint8_t buttons[kMouseDeviceButtons]) override;

    // Adds motion for the next read.
    void MoveMouse(int32_t dx, int32_t dy);

    Pad pads[kMaxGamepadUsers];
    bool mouseAvailable = true;
    bool mouseOpen = false;
    bool mouseLost = false;  // reads fail while set
    MouseDeviceState mouse;
    uint32_t stateReads = 0;
};

}  // namespace host
