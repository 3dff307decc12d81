#pragma once
// GpuFormat: the engine's 24-bit pixel format code. Bits 16-23 family, 12-15 numeric type
// (0 typeless, 1 unorm, 2 unorm sRGB, 3 snorm, 4 uint, 5 sint, 6 float, 7 block-compressed,
// 8 block-compressed sRGB, 9 and 10 depth), 8-11 channel count, 4-7 bits per texel as a power of
// two (8 means 96 bits), 0-3 variant. A 16-bit short form without the family is accepted wherever
// a format is taken and widened through a fixed table. Translation to and from the native format
// numbers.
#include <cstdint>

using GpuFormat = uint32_t;

constexpr GpuFormat kGpuFormatNone = 0;
constexpr GpuFormat kGpuFormatR8Uint = 0x14130;
constexpr GpuFormat kGpuFormatR8G8B8A8Unorm = 0xA1450;
constexpr GpuFormat kGpuFormatR32G32B32A32Typeless = 0xE0470;

// 0 stays 0; a code with a family byte is returned unchanged; a short code is looked up (an
// unknown one gives 0).
GpuFormat WidenGpuFormat(GpuFormat code);
// The native format of a code (short codes widened); 0 (unknown) for codes not in the table.
uint32_t GpuFormatToDxgi(GpuFormat code);
// The engine code of a native format; 0 when it has none.
GpuFormat DxgiToGpuFormat(uint32_t dxgiFormat);

inline uint32_t GpuFormatFamily(GpuFormat code) { return (code >> 16) & 0xFF; }
inline uint32_t GpuFormatType(GpuFormat code) { return (code >> 12) & 0xF; }
// Bits of one texel (of one block's texel share for block formats); 96 for the 96-bit family.
inline uint32_t GpuFormatBitsPerTexel(GpuFormat code)
{
    const uint32_t power = (code >> 4) & 0xF;
    return power == 8 ? 96 : (power == 0 ? 0 : 1u << power);
}
inline bool IsBlockGpuFormat(GpuFormat code)
{
    const uint32_t type = GpuFormatType(code);
    return type == 7 || type == 8;
}
