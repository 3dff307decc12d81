#pragma once
// PadReport: one input report of a PlayStation pad, parsed into the form every product shares,
// and PadStateEntry: what the driver keeps of it in a pad's history. The parsers read the
// pad's own bytes and check the length first: a short report is refused, never read past.
#include <cstddef>
#include <cstdint>

// Button bits of the parsed report (and of PadState, which drops create, PS and mute).
constexpr uint32_t kPadButtonCreate = 0x00000001;
constexpr uint32_t kPadButtonL3 = 0x00000002;
constexpr uint32_t kPadButtonR3 = 0x00000004;
constexpr uint32_t kPadButtonOptions = 0x00000008;
constexpr uint32_t kPadButtonUp = 0x00000010;
constexpr uint32_t kPadButtonRight = 0x00000020;
constexpr uint32_t kPadButtonDown = 0x00000040;
constexpr uint32_t kPadButtonLeft = 0x00000080;
constexpr uint32_t kPadButtonL2 = 0x00000100;
constexpr uint32_t kPadButtonR2 = 0x00000200;
constexpr uint32_t kPadButtonL1 = 0x00000400;
constexpr uint32_t kPadButtonR1 = 0x00000800;
constexpr uint32_t kPadButtonNorth = 0x00001000;
constexpr uint32_t kPadButtonEast = 0x00002000;
constexpr uint32_t kPadButtonSouth = 0x00004000;
constexpr uint32_t kPadButtonWest = 0x00008000;
constexpr uint32_t kPadButtonPs = 0x00010000;
constexpr uint32_t kPadButtonTouchClick = 0x00100000;
constexpr uint32_t kPadButtonMute = 0x00200000;

struct PadReport {
    uint64_t time = 0;
    uint8_t status = 0;
    uint32_t buttons = 0;
    uint8_t leftX = 0, leftY = 0, rightX = 0, rightY = 0, l2 = 0, r2 = 0;
    uint32_t sensorTime = 0;
    int16_t gyro[3] = {};
    int16_t accel[3] = {};
    uint8_t touch1 = 0, touch2 = 0;
    uint16_t touch1X = 0, touch1Y = 0, touch2X = 0, touch2Y = 0;
};

struct PadTouchPoint {
    uint8_t fingerId = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};

struct PadStateEntry {
    uint64_t time = 0;
    uint32_t buttons = 0;
    uint8_t leftX = 0, leftY = 0, rightX = 0, rightY = 0, l2 = 0, r2 = 0;
    uint8_t touchCount = 0;
    PadTouchPoint touches[2];
    uint32_t sensorTime = 0;
    float angularVelocity[3] = {};
    float acceleration[3] = {};
    float orientation[4] = {};
    uint8_t status = 0;
};

// USB layouts, `report` at the report id byte (Bluetooth reports are passed one or two bytes on).
// The DualShock 4's byte 7 swaps PS and click on pads of version 17 and below.
constexpr size_t kDualShock4ReportMinimum = 61;
constexpr size_t kDualSenseReportMinimum = 55;
bool ParseDualShock4Report(const uint8_t* report, size_t size, int32_t versionNumber, PadReport* out);
bool ParseDualSenseReport(const uint8_t* report, size_t size, PadReport* out);
