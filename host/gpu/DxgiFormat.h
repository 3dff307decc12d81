#pragma once
// Pixel formats of the software device in the platform's numbering, with what the copy engine
// needs of each: the bytes of one element (or of one 4 x 4 block for block-compressed formats)
// and the plane count.
#include <cstdint>

namespace host::gpu {

enum DxgiFormat : uint32_t {
    kFormatUnknown = 0,
    kFormatR32G32B32A32Typeless = 1, kFormatR32G32B32A32Float = 2, kFormatR32G32B32A32Uint = 3,
    kFormatR32G32B32A32Sint = 4, kFormatR32G32B32Typeless = 5, kFormatR32G32B32Float = 6,
    kFormatR32G32B32Uint = 7, kFormatR32G32B32Sint = 8, kFormatR16G16B16A16Typeless = 9,
    kFormatR16G16B16A16Float = 10, kFormatR16G16B16A16Unorm = 11, kFormatR16G16B16A16Uint = 12,
    kFormatR16G16B16A16Snorm = 13, kFormatR16G16B16A16Sint = 14, kFormatR32G32Typeless = 15,
    kFormatR32G32Float = 16, kFormatR32G32Uint = 17, kFormatR32G32Sint = 18,
    kFormatR32G8X24Typeless = 19, kFormatD32FloatS8X24Uint = 20, kFormatR32FloatX8X24Typeless = 21,
    kFormatX32TypelessG8X24Uint = 22, kFormatR10G10B10A2Typeless = 23, kFormatR10G10B10A2Unorm = 24,
    kFormatR10G10B10A2Uint = 25, kFormatR11G11B10Float = 26, kFormatR8G8B8A8Typeless = 27,
    kFormatR8G8B8A8Unorm = 28, kFormatR8G8B8A8UnormSrgb = 29, kFormatR8G8B8A8Uint = 30,
    kFormatR8G8B8A8Snorm = 31, kFormatR8G8B8A8Sint = 32, kFormatR16G16Typeless = 33,
    kFormatR16G16Float = 34, kFormatR16G16Unorm = 35, kFormatR16G16Uint = 36, kFormatR16G16Snorm = 37,
    kFormatR16G16Sint = 38, kFormatR32Typeless = 39, kFormatD32Float = 40, kFormatR32Float = 41,
    kFormatR32Uint = 42, kFormatR32Sint = 43, kFormatR24G8Typeless = 44, kFormatD24UnormS8Uint = 45,
    kFormatR8G8Typeless = 48, kFormatR8G8Unorm = 49, kFormatR8G8Uint = 50, kFormatR8G8Snorm = 51,
    kFormatR8G8Sint = 52, kFormatR16Typeless = 53, kFormatR16Float = 54, kFormatD16Unorm = 55,
    kFormatR16Unorm = 56, kFormatR16Uint = 57, kFormatR16Snorm = 58, kFormatR16Sint = 59,
    kFormatR8Typeless = 60, kFormatR8Unorm = 61, kFormatR8Uint = 62, kFormatR8Snorm = 63,
    kFormatR8Sint = 64, kFormatA8Unorm = 65, kFormatBc1Unorm = 71, kFormatBc1UnormSrgb = 72,
    kFormatBc2Unorm = 74, kFormatBc2UnormSrgb = 75, kFormatBc3Unorm = 77, kFormatBc3UnormSrgb = 78,
    kFormatBc4Unorm = 80, kFormatBc4Snorm = 81, kFormatBc5Unorm = 83, kFormatBc5Snorm = 84,
    kFormatB8G8R8A8Unorm = 87, kFormatBc6hUf16 = 95, kFormatBc6hSf16 = 96, kFormatBc7Unorm = 98,
    kFormatBc7UnormSrgb = 99,
};

struct FormatInfo {
    uint8_t bytesPerElement = 0;  // per texel, or per 4 x 4 block when blockCompressed
    bool blockCompressed = false;
    uint8_t planes = 1;
};

// Zero bytes per element for formats the device does not know.
FormatInfo GetFormatInfo(uint32_t format);

}  // namespace host::gpu
