#pragma once
// SmokeLightData: a checked view of a smoke-light resource's data block: its colour flag and its
// 84-byte records, each giving the values of a smoke effect and its light at two ends (a and b)
// that a position inside the record mixes. The view never trusts the file: the record array, the
// count and every effect path must lie inside the bytes, or the view (or that record) is empty.
// Plain value; any thread.
#include <cstdint>

struct SmokeLightData {
    static constexpr uint32_t kRecordSize = 84;
    static constexpr uint32_t kColourFlagAt = 20;
    static constexpr uint32_t kRecordArrayAt = 24;
    static constexpr uint32_t kRecordCountAt = 28;

    // One record chosen by a position, with the position inside it.
    struct Choice {
        const uint8_t* record = nullptr;
        uint32_t index = 0;
        float t = 0.0f;
    };

    // An empty view when the header, the record array or the count do not fit in the bytes.
    static SmokeLightData Read(const uint8_t* data, uint64_t size);

    // The record at `position` (clamped to [0, 1]) of the records: index int(count x position),
    // at most count - 1, and t the rest; false without records.
    bool Choose(float position, Choice* out) const;
    // The record's effect path, or null when its offset (from record +72) leaves the bytes or
    // the text does not end inside them.
    const char* EffectPath(const uint8_t* record) const;

    bool IsEmpty() const { return count == 0; }

    const uint8_t* data = nullptr;
    uint64_t size = 0;
    const uint8_t* records = nullptr;
    uint32_t count = 0;
    bool colourFollowsTemperature = false;
};

// Linear RGB of a black body at `kelvin` (clamped to [1000, 15000]) and `strength` as the
// fourth value.
void ColorFromTemperature(float kelvin, float strength, float out[4]);
