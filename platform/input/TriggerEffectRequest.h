#pragma once
// TriggerEffectRequest: an adaptive-trigger effect for the left trigger, the right trigger or
// both, in user terms (a kind and its parameters). The PlayStation pad builds it; the pad driver
// encodes and sends it. A plain record.
#include <cstdint>

constexpr int32_t kTriggerEffectOff = 0;
constexpr int32_t kTriggerEffectFeedback = 1;
constexpr int32_t kTriggerEffectWeapon = 2;
constexpr int32_t kTriggerEffectVibration = 3;

constexpr uint8_t kTriggerLeft = 0x1;
constexpr uint8_t kTriggerRight = 0x2;

struct TriggerEffectPart {
    int32_t kind = kTriggerEffectOff;
    uint32_t reserved = 0;
    uint8_t parameters[48] = {};
};

struct TriggerEffectRequest {
    uint8_t targets = 0;  // kTriggerLeft, kTriggerRight or both
    TriggerEffectPart left;
    TriggerEffectPart right;

    // The targets of `which` (0 left, 1 right, 2 both).
    static uint8_t TargetsOf(int32_t which) { return which == 0 ? kTriggerLeft : which == 1 ? kTriggerRight : kTriggerLeft | kTriggerRight; }
};
