#pragma once
// RawInputSnapshot: one frame of raw input from the keyboard, the mouse and the active pad, as
// the input system publishes it to its per-frame callbacks and as the input actions copy it.
// A fixed plain record copied by value; the field order and widths are part of its contract.
#include "host/window/WindowMessages.h"

#include <cstdint>

// Mouse button bits of the button sets.
constexpr uint32_t kMouseButtonLeft = 0x01;
constexpr uint32_t kMouseButtonMiddle = 0x02;
constexpr uint32_t kMouseButtonRight = 0x04;
constexpr uint32_t kMouseButtonExtra1 = 0x08;
constexpr uint32_t kMouseButtonExtra2 = 0x10;
constexpr uint32_t kMouseButtonCount = 5;

struct MouseInputState {
    int32_t x = 0;  // client coordinates of the active game window
    int32_t y = 0;
    int32_t wheel = 0;  // whole notches this frame
    int32_t dx = 0;     // relative motion from the mouse device this frame
    int32_t dy = 0;
    uint32_t held = 0;
    uint32_t pressed = 0;
    uint32_t doubleClicked = 0;
    uint32_t released = 0;
    uint32_t repeated = 0;
};

// Key event kinds.
constexpr uint32_t kKeyEventDown = 1;
constexpr uint32_t kKeyEventUp = 2;
constexpr uint32_t kKeyEventCharacter = 3;
constexpr uint32_t kKeyEventRepeat = 4;

// Key state bits.
constexpr uint32_t kKeyHeld = 0x1;
constexpr uint32_t kKeyPressed = 0x2;
constexpr uint32_t kKeyReleased = 0x4;
constexpr uint32_t kKeyRepeated = 0x8;

constexpr uint32_t kKeyCodeCount = 160;
constexpr uint32_t kKeyEventRingSize = 65;

struct KeyEvent {
    uint32_t kind = 0;
    uint8_t keyCode = 0;
    uint8_t character = 0;
};

struct KeyboardInputState {
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;
    KeyEvent events[kKeyEventRingSize] = {};
    uint32_t keys[kKeyCodeCount] = {};
    uint32_t activity = 0;  // 1: a key went down since the last frame or one is held

    // Number of queued events.
    uint32_t EventCount() const { return (writeIndex + kKeyEventRingSize - readIndex) % kKeyEventRingSize; }
    // The n-th queued event (0 = oldest).
    const KeyEvent& EventAt(uint32_t n) const { return events[(readIndex + n) % kKeyEventRingSize]; }
};

// Pad button bits (the same for every pad kind).
constexpr uint32_t kPadUp = 0x00001;
constexpr uint32_t kPadDown = 0x00002;
constexpr uint32_t kPadLeft = 0x00004;
constexpr uint32_t kPadRight = 0x00008;
constexpr uint32_t kPadNorth = 0x00010;
constexpr uint32_t kPadSouth = 0x00020;
constexpr uint32_t kPadWest = 0x00040;
constexpr uint32_t kPadEast = 0x00080;
constexpr uint32_t kPadLeftShoulder = 0x00100;
constexpr uint32_t kPadLeftTrigger = 0x00200;
constexpr uint32_t kPadLeftThumb = 0x00400;
constexpr uint32_t kPadRightShoulder = 0x00800;
constexpr uint32_t kPadRightTrigger = 0x01000;
constexpr uint32_t kPadRightThumb = 0x02000;
constexpr uint32_t kPadBack = 0x04000;
constexpr uint32_t kPadStart = 0x08000;
constexpr uint32_t kPadTwoFingerClick = 0x10000;
constexpr uint32_t kPadButtonCount = 17;

constexpr uint8_t kNoTouch = 255;

struct TouchPoint {
    uint8_t finger = kNoTouch;
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

struct PadInputState {
    int8_t leftX = 0;  // -100..100, right positive
    int8_t leftY = 0;  // up positive
    int8_t rightX = 0;
    int8_t rightY = 0;
    uint8_t leftTrigger = 0;  // 0..100
    uint8_t rightTrigger = 0;
    uint32_t held = 0;
    uint32_t pressed = 0;
    uint32_t released = 0;
    uint32_t repeated = 0;
    TouchPoint touches[2];

    void Clear() { *this = PadInputState{}; }
};

struct RawInputSnapshot {
    MouseInputState mouse;
    KeyboardInputState keyboard;
    PadInputState pad;
    host::WindowHandle window = host::kNoWindow;

    void Clear() { *this = RawInputSnapshot{}; }
};
