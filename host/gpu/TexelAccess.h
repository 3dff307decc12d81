#pragma once
// Reading and writing single texels of a resource as four floats (or four raw 32-bit values for
// integer formats), for clears and the C++ kernels that stand for shaders. Covers the colour and
// depth formats those use; other formats answer false.
#include "host/gpu/DescriptorHeap.h"

#include <cstdint>

namespace host::gpu {

class Resource;

// One 2D slice of one subresource, addressed by texel.
struct TexelSurface {
    uint8_t* base = nullptr;
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowPitch = 0;
    uint32_t subresource = 0;

    bool Valid() const { return base != nullptr; }
    bool Load(uint32_t x, uint32_t y, float value[4]) const;
    bool Store(uint32_t x, uint32_t y, const float value[4]) const;
    // Integer formats: the raw channel values.
    bool StoreRaw(uint32_t x, uint32_t y, const uint32_t value[4]) const;
};

// Whether the format can be read and written as texels.
bool IsTexelFormat(uint32_t format);
// Whether StoreRaw writes the format.
bool IsIntegerTexelFormat(uint32_t format);

// The subresource of `resource` at (mip, array slice, plane); none when outside.
TexelSurface SurfaceOf(Resource* resource, uint32_t mip, uint32_t slice, uint32_t format = 0);
// The first subresource a view addresses (its mip and first slice, offset by `slice`), in the
// view's format (the resource's when the view names none).
TexelSurface SurfaceOfView(const DescriptorRecord& view, uint32_t slice = 0);

// The mips and array slices a view covers.
struct ViewRange {
    uint32_t firstMip = 0, mipCount = 1, firstSlice = 0, sliceCount = 1;
};
ViewRange RangeOfView(const DescriptorRecord& view);
// The subresource index of (mip, slice) of a resource.
uint32_t SubresourceOf(const Resource& resource, uint32_t mip, uint32_t slice);

// Half-precision conversion.
float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

}  // namespace host::gpu
