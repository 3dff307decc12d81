#pragma once
// The records and codes of the pad driver's interface: what a pad reads as (PadState), what
// its controller looks like (PadControllerInformation), the volume request and the 0x8092xxxx
// result codes. Plain records.
#include <cstdint>

constexpr int32_t kPadErrorInvalidArgument = static_cast<int32_t>(0x80920001u);
constexpr int32_t kPadErrorInvalidHandle = static_cast<int32_t>(0x80920003u);
constexpr int32_t kPadErrorUserAlreadyOpen = static_cast<int32_t>(0x80920004u);
constexpr int32_t kPadErrorNotInitialized = static_cast<int32_t>(0x80920005u);
constexpr int32_t kPadErrorNoDevice = static_cast<int32_t>(0x80920007u);
constexpr int32_t kPadErrorNoHandle = static_cast<int32_t>(0x80920008u);
constexpr int32_t kPadErrorInternal = static_cast<int32_t>(0x809200FFu);

struct PadStateTouch {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t fingerId = 0;
    uint8_t reserved[3] = {};
};

struct PadState {
    uint32_t buttons = 0;  // create, PS and microphone mute never show here
    uint8_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    uint8_t l2 = 0, r2 = 0;
    uint8_t reserved0[2] = {};
    float orientation[4] = {};
    float acceleration[3] = {};
    float angularVelocity[3] = {};
    uint8_t touchCount = 0;
    uint8_t reserved1[3] = {};
    uint32_t reserved2 = 0;
    PadStateTouch touches[2];
    uint8_t connected = 0;
    uint64_t timestamp = 0;  // microseconds of the newest report
    uint8_t extension[16] = {};
    uint8_t connectionCount = 0;
    uint8_t reserved3[15] = {};
};

struct PadControllerInformation {
    float touchPadDensity = 0.0f;
    uint16_t touchPadWidth = 0;
    uint16_t touchPadHeight = 0;
    uint8_t leftDeadZone = 0;
    uint8_t rightDeadZone = 0;
    uint8_t connectionType = 0;
    uint8_t connectionCount = 0;
    uint8_t connected = 0;
    uint8_t reserved[11] = {};
};

// Volumes 0..127, or 0xFF to leave that one as it is.
struct AudioVolumeRequest {
    uint8_t speaker = 0xFF;
    uint8_t headset = 0xFF;
    uint8_t reserved = 0;
    uint8_t microphone = 0xFF;
};

// Results between the driver's own parts; the interface turns them into the codes above.
constexpr int32_t kPadInternalNoMemory = static_cast<int32_t>(0x80010004u);
constexpr int32_t kPadInternalShortReport = static_cast<int32_t>(0x80010028u);
constexpr int32_t kPadInternalIo = static_cast<int32_t>(0x8001002Bu);
constexpr int32_t kPadInternalNoSlot = static_cast<int32_t>(0x8001002Du);
constexpr int32_t kPadInternalThreadsFull = static_cast<int32_t>(0x80010037u);
constexpr int32_t kPadInternalTimedOut = static_cast<int32_t>(0x80010041u);
