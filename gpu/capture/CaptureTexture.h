#pragma once
// What a capture needs of the texture it reads back: its format (the GPU format code), dimension
// (1, 2, 3, or 4 for a cube, whose array size counts faces), size, mip and slice counts, and
// whether its texels are PQ-encoded HDR. Filled by the device from the texture.
#include <cstdint>

struct CaptureTexture {
    uint32_t format = 0;
    uint8_t dimension = 2;
    uint8_t hdr = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 1;
    uint16_t mipCount = 1;
    uint16_t arraySize = 1;
};
