#pragma once
// TriggerEffectRequest: an adaptive-trigger effect for the left trigger, the right trigger or
// both, in user terms (a kind and its parameters). The PlayStation pad builds it; the pad driver
// validates it, encodes it into the pad's 11-byte effect blocks and sends it. A plain record.
#include <array>
#include <cstdint>

constexpr int32_t kTriggerEffectOff = 0;
constexpr int32_t kTriggerEffectFeedback = 1;
constexpr int32_t kTriggerEffectWeapon = 2;
constexpr int32_t kTriggerEffectVibration = 3;
constexpr int32_t kTriggerEffectMultiFeedback = 4;
constexpr int32_t kTriggerEffectSlope = 5;
constexpr int32_t kTriggerEffectMultiVibration = 6;

constexpr uint8_t kTriggerLeft = 0x1;
constexpr uint8_t kTriggerRight = 0x2;

struct TriggerEffectPart {
    int32_t kind = kTriggerEffectOff;
    uint32_t reserved = 0;
    uint8_t parameters[48] = {};
};

// One trigger's effect as the pad takes it: a mode byte and ten parameter bytes.
using TriggerEffectBlock = std::array<uint8_t, 11>;

// Target flags, then the left (L2) block, then the right (R2) block.
struct EncodedTriggerEffect {
    uint8_t targets = 0;
    TriggerEffectBlock left = {};
    TriggerEffectBlock right = {};
};

struct TriggerEffectRequest {
    uint8_t targets = 0;  // kTriggerLeft, kTriggerRight or both
    TriggerEffectPart left;
    TriggerEffectPart right;

    // False for targets 0 or above 3, an unknown kind, or parameters outside the kind's ranges.
    bool IsValid() const;
    // A part that is not present leaves its block zero.
    void Encode(EncodedTriggerEffect* out) const;

    // The targets of `which` (0 left, 1 right, 2 both).
    static uint8_t TargetsOf(int32_t which) { return which == 0 ? kTriggerLeft : which == 1 ? kTriggerRight : kTriggerLeft | kTriggerRight; }
};

constexpr uint8_t kTriggerModeOff = 0x05;
constexpr uint8_t kTriggerModeZoneFeedback = 0x21;
constexpr uint8_t kTriggerModeSlope = 0x22;
constexpr uint8_t kTriggerModeWeapon = 0x25;
constexpr uint8_t kTriggerModeZoneVibration = 0x26;

// The block of one part (a valid one); and the reverse: the kind a block decodes to.
TriggerEffectBlock EncodeTriggerEffectPart(const TriggerEffectPart& part);
int32_t ClassifyTriggerEffect(const TriggerEffectBlock& block);
// Kinds 4, 5 and 6, which old DualSense firmware cannot play.
inline bool IsAdvancedTriggerEffect(const TriggerEffectBlock& block)
{
    return ClassifyTriggerEffect(block) >= kTriggerEffectMultiFeedback;
}
