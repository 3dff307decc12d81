#include "physics/PositionQuantizer.h"

#include <cmath>

uint64_t SpreadBits21(uint64_t v)
{
    v &= 0x1FFFFF;
    v = (v | v << 32) & 0x001F00000000FFFFull;
    v = (v | v << 16) & 0x001F0000FF0000FFull;
    v = (v | v << 8) & 0x100F00F00F00F00Full;
    v = (v | v << 4) & 0x10C30C30C30C30C3ull;
    v = (v | v << 2) & 0x1249249249249249ull;
    return v;
}

uint32_t HashKey64To32(uint64_t m)
{
    m = ~m + (m << 18);
    m ^= m >> 31;
    m *= 21;
    m ^= m >> 11;
    m *= 65;
    return static_cast<uint32_t>(m ^ (m >> 22));
}

void PositionQuantizer::SetUp(const float minimumCorner[4], const float extent[4])
{
    for (int i = 0; i < 4; ++i) {
        minimum[i] = minimumCorner[i];
        reciprocal[i] = extent[i] == 0.0f ? 1.0 : 1.0 / static_cast<double>(extent[i]);
    }
}

uint64_t PositionQuantizer::MortonKey(const float point[3]) const
{
    uint64_t cells[3];
    for (int i = 0; i < 3; ++i) {
        const double scaled = (static_cast<double>(point[i]) - minimum[i]) * reciprocal[i] * 2097151.5;
        // Points outside the box wrap through the low bits; values no integer holds (huge or
        // not a number) read as cell 0.
        cells[i] = std::fabs(scaled) < 9.0e18 ? static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0x1FFFFF : 0;
    }
    return SpreadBits21(cells[2]) << 2 | SpreadBits21(cells[1]) << 1 | SpreadBits21(cells[0]);
}
