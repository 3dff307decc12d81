#include "platform/pad/TriggerEffectRequest.h"

namespace {

constexpr int32_t kPositions = 10;

bool PartIsValid(const TriggerEffectPart& part)
{
    const uint8_t* p = part.parameters;
    switch (part.kind) {
    case kTriggerEffectOff: return true;
    case kTriggerEffectFeedback: return p[0] <= 9 && p[1] <= 8;
    case kTriggerEffectWeapon: return p[0] >= 2 && p[0] <= 8 && p[1] >= 2 && p[1] <= 8 && p[0] < p[1] && p[2] <= 8;
    case kTriggerEffectVibration: return p[0] <= 9 && p[1] <= 8;
    case kTriggerEffectMultiFeedback:
        for (int32_t i = 0; i < kPositions; ++i)
            if (p[i] > 8)
                return false;
        return true;
    case kTriggerEffectSlope: return p[0] <= 9 && p[1] <= 9 && p[0] < p[1] && p[2] >= 1 && p[2] <= 8 && p[3] >= 1 && p[3] <= 8;
    case kTriggerEffectMultiVibration:
        for (int32_t i = 1; i <= kPositions; ++i)
            if (p[i] > 8)
                return false;
        return true;
    default: return false;
    }
}

TriggerEffectBlock Off()
{
    TriggerEffectBlock block = {};
    block[0] = kTriggerModeOff;
    return block;
}

// A zone block: `values` per position, 0 for an inactive one, else strength or amplitude.
TriggerEffectBlock Zones(uint8_t mode, const uint8_t (&values)[kPositions])
{
    uint16_t mask = 0;
    uint64_t packed = 0;
    for (int32_t i = 0; i < kPositions; ++i) {
        if (values[i] == 0)
            continue;
        mask = static_cast<uint16_t>(mask | 1u << i);
        packed |= static_cast<uint64_t>((values[i] - 1) & 7) << (3 * i);
    }
    if (mask == 0)
        return Off();
    TriggerEffectBlock block = {};
    block[0] = mode;
    block[1] = static_cast<uint8_t>(mask);
    block[2] = static_cast<uint8_t>(mask >> 8);
    for (int32_t i = 0; i < 6; ++i)
        block[3 + i] = static_cast<uint8_t>(packed >> (8 * i));
    return block;
}

TriggerEffectBlock Span(uint8_t mode, uint8_t start, uint8_t end, uint8_t p2)
{
    const uint16_t mask = static_cast<uint16_t>(1u << start | 1u << end);
    TriggerEffectBlock block = {};
    block[0] = mode;
    block[1] = static_cast<uint8_t>(mask);
    block[2] = static_cast<uint8_t>(mask >> 8);
    block[3] = p2;
    return block;
}

}  // namespace

TriggerEffectBlock EncodeTriggerEffectPart(const TriggerEffectPart& part)
{
    const uint8_t* p = part.parameters;
    uint8_t values[kPositions] = {};
    switch (part.kind) {
    case kTriggerEffectFeedback:
        if (p[1] == 0)
            return Off();
        for (int32_t i = p[0]; i < kPositions; ++i)
            values[i] = p[1];
        return Zones(kTriggerModeZoneFeedback, values);
    case kTriggerEffectWeapon:
        return p[2] == 0 ? Off() : Span(kTriggerModeWeapon, p[0], p[1], static_cast<uint8_t>(p[2] - 1));
    case kTriggerEffectVibration: {
        if (p[1] == 0 || p[2] == 0)
            return Off();
        for (int32_t i = p[0]; i < kPositions; ++i)
            values[i] = p[1];
        TriggerEffectBlock block = Zones(kTriggerModeZoneVibration, values);
        block[9] = p[2];
        return block;
    }
    case kTriggerEffectMultiFeedback:
        for (int32_t i = 0; i < kPositions; ++i)
            values[i] = p[i];
        return Zones(kTriggerModeZoneFeedback, values);
    case kTriggerEffectSlope:
        return Span(kTriggerModeSlope, p[0], p[1], static_cast<uint8_t>((p[3] - 1) << 3 | (p[2] - 1)));
    case kTriggerEffectMultiVibration: {
        if (p[0] == 0)
            return Off();
        for (int32_t i = 0; i < kPositions; ++i)
            values[i] = p[1 + i];
        TriggerEffectBlock block = Zones(kTriggerModeZoneVibration, values);
        if (block[0] != kTriggerModeOff)
            block[9] = p[0];
        return block;
    }
    default: return Off();
    }
}

int32_t ClassifyTriggerEffect(const TriggerEffectBlock& block)
{
    switch (block[0]) {
    case kTriggerModeSlope: return kTriggerEffectSlope;
    case kTriggerModeWeapon: return kTriggerEffectWeapon;
    case kTriggerModeZoneFeedback:
    case kTriggerModeZoneVibration: {
        const bool feedback = block[0] == kTriggerModeZoneFeedback;
        const uint16_t mask = static_cast<uint16_t>(block[1] | block[2] << 8);
        uint64_t packed = 0;
        for (int32_t i = 0; i < 6; ++i)
            packed |= static_cast<uint64_t>(block[3 + i]) << (8 * i);
        int32_t values[kPositions] = {};
        int32_t first = -1;
        for (int32_t i = 0; i < kPositions; ++i) {
            values[i] = (mask >> i & 1) != 0 ? static_cast<int32_t>(packed >> (3 * i) & 7) + 1 : 0;
            if (first < 0 && values[i] != 0)
                first = i;
        }
        bool uniform = true;
        for (int32_t i = first + 1; first >= 0 && i < kPositions; ++i)
            uniform = uniform && values[i] == values[first];
        if (uniform)
            return feedback ? kTriggerEffectFeedback : kTriggerEffectVibration;
        return feedback ? kTriggerEffectMultiFeedback : kTriggerEffectMultiVibration;
    }
    default: return kTriggerEffectOff;
    }
}

bool TriggerEffectRequest::IsValid() const
{
    if (targets == 0 || targets > 3)
        return false;
    if ((targets & kTriggerLeft) != 0 && !PartIsValid(left))
        return false;
    return (targets & kTriggerRight) == 0 || PartIsValid(right);
}

void TriggerEffectRequest::Encode(EncodedTriggerEffect* out) const
{
    *out = {};
    out->targets = targets;
    if ((targets & kTriggerLeft) != 0)
        out->left = EncodeTriggerEffectPart(left);
    if ((targets & kTriggerRight) != 0)
        out->right = EncodeTriggerEffectPart(right);
}
