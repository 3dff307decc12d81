#include "gpu/format/GpuFormat.h"

#include <cstddef>

namespace {

struct FormatPair {
    GpuFormat code;
    uint32_t dxgi;
};

// Every full code and its native format. Where two codes share a native format the first one
// is the native format's code.
constexpr FormatPair kFormats[] = {
    {0x10130, 60}, {0x11130, 61}, {0x11131, 65}, {0x13130, 63}, {0x14130, 62}, {0x15130, 64},
    {0x20140, 53}, {0x21140, 56}, {0x23140, 58}, {0x24140, 57}, {0x25140, 59}, {0x26140, 54}, {0x29140, 55},
    {0x30240, 48}, {0x31240, 49}, {0x33240, 51}, {0x34240, 50}, {0x35240, 52},
    {0x40150, 39}, {0x44150, 42}, {0x45150, 43}, {0x46150, 41}, {0x49150, 40}, {0x4A150, 40},
    {0x50250, 33}, {0x51250, 35}, {0x53250, 37}, {0x54250, 36}, {0x55250, 38}, {0x56250, 34},
    {0x76350, 26},
    {0x80450, 23}, {0x81450, 24}, {0x84450, 25},
    {0xA0450, 27}, {0xA1450, 28}, {0xA2450, 29}, {0xA3450, 31}, {0xA4450, 30}, {0xA5450, 32},
    {0xB0260, 15}, {0xB4260, 17}, {0xB5260, 18}, {0xB6260, 16},
    {0xC0460, 9}, {0xC1460, 11}, {0xC3460, 13}, {0xC4460, 12}, {0xC5460, 14}, {0xC6460, 10},
    {0xD0380, 5}, {0xD4380, 7}, {0xD5380, 8}, {0xD6380, 6},
    {0xE0470, 1}, {0xE4470, 3}, {0xE5470, 4}, {0xE6470, 2},
    {0xF0360, 19}, {0xF4160, 22}, {0xF6160, 21}, {0xF9260, 20}, {0xFA260, 20},
    {0x107420, 71}, {0x108420, 72}, {0x117430, 74}, {0x118430, 75}, {0x127430, 77}, {0x128430, 78},
    {0x137120, 80}, {0x137121, 81}, {0x147230, 83}, {0x147231, 84}, {0x157330, 95}, {0x157331, 96},
    {0x167430, 98}, {0x168430, 99},
};

// The short form of a full code, or 0 for the codes that have none (the 96-bit family and the
// second depth type). The variant nibble tells apart the families whose low bits would collide.
GpuFormat ShortForm(GpuFormat code)
{
    const uint32_t family = GpuFormatFamily(code);
    if (family == 0x0D || GpuFormatType(code) == 10)
        return 0;
    GpuFormat low = code & 0xFFFF;
    if (family == 0x08 || family == 0x12)
        low |= 1;
    else if (family == 0x16)
        low |= 2;
    return low;
}

}  // namespace

GpuFormat WidenGpuFormat(GpuFormat code)
{
    if (code == 0 || GpuFormatFamily(code) != 0)
        return code;
    for (const FormatPair& pair : kFormats)
        if (ShortForm(pair.code) == code)
            return pair.code;
    return 0;
}

uint32_t GpuFormatToDxgi(GpuFormat code)
{
    const GpuFormat full = WidenGpuFormat(code);
    for (const FormatPair& pair : kFormats)
        if (pair.code == full)
            return pair.dxgi;
    return 0;
}

GpuFormat DxgiToGpuFormat(uint32_t dxgiFormat)
{
    for (const FormatPair& pair : kFormats)
        if (pair.dxgi == dxgiFormat && dxgiFormat != 0)
            return pair.code;
    return 0;
}
