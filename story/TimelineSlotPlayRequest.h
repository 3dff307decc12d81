#pragma once
// TimelineSlotPlayRequest: what starts a timeline slot of a character's timeline player: the
// slot's id and its start parameters (words and bytes whose meaning belongs to the slot kind).
// Callers build one on the stack, Reset it with the slot id, fill what the slot kind reads and
// hand it to CharacterTimelinePlayer::StartSlot, which copies it. A plain value.
#include <cstdint>

struct TimelineSlotPlayRequest {
    static constexpr uint32_t kWordCount = 16;
    static constexpr uint32_t kByteCount = 8;

    int32_t slotId = 0;
    uint32_t words[kWordCount] = {};
    uint8_t bytes[kByteCount] = {};

    // Stores the id and zeroes every parameter; slot 32 starts with word 7 = 127 and word 8 =
    // -1.0 (as a float).
    TimelineSlotPlayRequest& Reset(int32_t id);
    float WordAsFloat(uint32_t i) const;
};
