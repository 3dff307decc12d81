#include "platform/core/HalfFloat.h"

#include <cstring>

void FloatToHalf(uint16_t* out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t m = bits & 0x7FFFFFu;

    uint16_t half;
    if (e == 255)
        half = static_cast<uint16_t>(0x7C00u | (m != 0 ? 0x200u : 0u));
    else if (e >= 143)
        half = 0x7C00u;
    else if (e >= 113)
        half = static_cast<uint16_t>(((e - 112) << 10) | (m >> 13));
    else if (e >= 102)
        half = static_cast<uint16_t>((m | 0x800000u) >> (126 - e));
    else
        half = 0;  // zeros, float subnormals and magnitudes below the smallest half
    *out = static_cast<uint16_t>(sign | half);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t e = (half >> 10) & 0x1Fu;
    uint32_t m = half & 0x3FFu;
    uint32_t bits;
    if (e == 31) {
        bits = sign | 0x7F800000u | (m << 13);
    } else if (e != 0) {
        bits = sign | ((e + 112) << 23) | (m << 13);
    } else if (m == 0) {
        bits = sign;
    } else {
        // A subnormal half is a normal float: shift the mantissa up to its leading one.
        e = 113;
        while ((m & 0x400u) == 0) {
            m <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((m & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
