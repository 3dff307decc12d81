#pragma once
// RenderParameterValue: the value of one material parameter slot: a float, a kind and the
// kind's extras. Kinds: 0 plain value; 1 value with an option byte and an optional 32-bit extra;
// 2 a pair of values; 3 a packed record of one 32-bit value, two floats and three 32-bit values;
// 4 a value with a flag byte. A plain value.
#include <cstdint>

struct RenderParameterValue {
    float value = 0.0f;
    uint32_t kind = 0;
    float second = 0.0f;
    float third = 0.0f;
    uint32_t words[4] = {};
    uint8_t option = 0;
    uint8_t extraPresent = 0;

    static RenderParameterValue Plain(float v)
    {
        RenderParameterValue out;
        out.value = v;
        return out;
    }
    bool operator==(const RenderParameterValue& other) const = default;
};
