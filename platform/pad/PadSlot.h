#pragma once
// PadSlot and PadDevice: the pad driver's four user slots and its twelve HID device records.
// Owned by the PadDriver; slots are used under its slot lock, records under its device lock.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pad/PadMotion.h"
#include "platform/pad/PadReport.h"
#include "platform/pad/TriggerEffectRequest.h"

namespace host {
class HidDevice;
}

constexpr uint16_t kPadVendorSony = 0x054C;
constexpr uint16_t kProductDualShock4 = 0x05C4;
constexpr uint16_t kProductDualShock4Second = 0x09CC;
constexpr uint16_t kProductWirelessAdapter = 0x0BA0;
constexpr uint16_t kProductDualSense = 0x0CE6;
constexpr uint16_t kProductDualSenseEdge = 0x0DF2;

inline bool IsDualSenseFamily(uint16_t product) { return product == kProductDualSense || product == kProductDualSenseEdge; }
inline bool IsDualShock4Product(uint16_t product) { return product == kProductDualShock4 || product == kProductDualShock4Second; }

// Four BCD digits read as decimal; a nibble above 9 counts as 9 (0x0100 gives 100).
int32_t DecodeBcdVersion(uint16_t bcd);

constexpr int32_t kPadConnectionUsb = 0;
constexpr int32_t kPadConnectionBluetooth = 1;
constexpr int32_t kPadHistoryLength = 64;

// The firmware information block: the firmware feature report's bytes from byte 1 on.
constexpr size_t kPadFirmwareWordDualShock4 = 34;
constexpr size_t kPadFirmwareWordDualSense = 44;
constexpr size_t kPadBuildWordDualSense = 28;

struct PadSlot {
    uint8_t inUse = 0;
    uint8_t connectionCount = 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint8_t vibrationMode = 1;
    uint8_t audioControl = 0;
    uint8_t microphoneLight = 0;
    int32_t handle = 0;
    int32_t user = 0;
    int32_t reserved = 0;
    int32_t deviceId = 0;
    int32_t firmwareNumber = 0;
    uint8_t info[64] = {};
    int32_t connectionKind = kPadConnectionUsb;
    uint32_t motionFlags = 9;
    PadMotionState motion;
    int32_t touchDensity = 4486;
    uint16_t touchWidth = 1920;
    uint16_t touchHeight = 1080;
    uint8_t leftDeadZone = 13;
    uint8_t rightDeadZone = 13;
    int32_t storedCount = 0;
    int32_t writeIndex = 0;
    PadStateEntry* newest = nullptr;
    PadStateEntry history[kPadHistoryLength];
    uint8_t output[2][64] = {};
    uint8_t* inFlight = nullptr;
    uint8_t* pending = nullptr;
    uint8_t dualShock4Colour[3] = {};
    uint8_t dualSenseColour[3] = {};
    EncodedTriggerEffect trigger;

    bool IsDualSenseFamily() const { return ::IsDualSenseFamily(product); }
    // The firmware word of the attached pad's information block.
    uint16_t FirmwareWord() const;
};

constexpr int32_t kPadDeviceKindPad = 1;
constexpr int32_t kPadDeviceKindAdapter = 2;
constexpr int32_t kPadDeviceCount = 12;

struct PadDevice {
    std::string path;  // empty: the record is free
    int32_t id = 0;
    std::shared_ptr<host::HidDevice> device;
    uint16_t vendor = 0;
    uint16_t product = 0;
    int32_t version = 0;
    uint8_t behindAdapter = 0;
    uint8_t address[6] = {};
    uint8_t otherPath = 0;
    uint8_t info[64] = {};
    int32_t kind = 0;
    int32_t connection = kPadConnectionUsb;
};
