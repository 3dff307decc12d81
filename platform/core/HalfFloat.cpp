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
