#pragma once
// PositionQuantizer: turns points inside a box into 63-bit Morton keys, 21 bits per axis
// (points outside the box wrap). The shape cache tables hash these keys. A plain value.
#include <cstdint>

// Bit i of the low 21 bits of v moved to bit 3i.
uint64_t SpreadBits21(uint64_t v);
// Thomas Wang's 64-to-32-bit integer hash.
uint32_t HashKey64To32(uint64_t key);

struct PositionQuantizer {
    double minimum[4] = {0.0, 0.0, 0.0, 0.0};
    double reciprocal[4] = {1.0, 1.0, 1.0, 1.0};

    // An axis of extent 0 uses the reciprocal 1.
    void SetUp(const float minimumCorner[4], const float extent[4]);
    uint64_t MortonKey(const float point[3]) const;
};
