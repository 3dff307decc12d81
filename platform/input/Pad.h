#pragma once
// Pad: the base of the pad kinds the pad manager reads. Holds the dead zones, the touch pad's
// size and the trigger threshold; the kinds read their device into a PadInputState. Main
// thread only; owned by the pad manager.
#include "platform/input/RawInputSnapshot.h"

// Scales a stick (x, y in -1..1) so that the dead zone reads 0 and the rest runs from 0 to 1.
void ApplyRadialDeadZone(float* x, float* y, float deadZone);

// Device kinds answered by Pad::GetDeviceKind.
constexpr int32_t kPadKindNone = 0;
constexpr int32_t kPadKindXInput = 1;
constexpr int32_t kPadKindDualShock4 = 2;
constexpr int32_t kPadKindDualSense = 3;

class Pad {
public:
    static constexpr float kDefaultDeadZone = 0.25f;
    static constexpr uint16_t kDefaultTouchWidth = 1920;
    static constexpr uint16_t kDefaultTouchHeight = 942;
    static constexpr uint8_t kDefaultTriggerThreshold = 12;

    virtual ~Pad() = default;
    virtual void Close() {}
    virtual void Reset();
    virtual const char* GetName() const { return ""; }
    // Motor levels 0..1.
    virtual void SetVibration(float large, float small) = 0;
    virtual bool SetVibrationModeIndex(uint32_t index) = 0;
    // Reads the device into `out` (edges against the held set already there).
    virtual bool Read(PadInputState* out) = 0;
    virtual bool IsConnected() = 0;
    virtual int32_t GetDeviceKind() const = 0;
    virtual void SetTriggerEffects(const uint8_t (&)[8]) {}
    virtual void SetTriggerVibrationEnabled(bool) {}
    virtual bool IsOutputEnabled() const { return false; }
    virtual void SetOutputEnabled(bool) {}

    float leftDeadZone = kDefaultDeadZone;
    float rightDeadZone = kDefaultDeadZone;
    uint16_t touchWidth = kDefaultTouchWidth;
    uint16_t touchHeight = kDefaultTouchHeight;
    uint8_t triggerThreshold = kDefaultTriggerThreshold;
};

// Applies a new held set to `out`: released and pressed gain the edges, held is replaced.
void ApplyPadButtons(uint32_t held, PadInputState* out);
