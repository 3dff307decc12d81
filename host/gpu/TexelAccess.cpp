#include "host/gpu/TexelAccess.h"

#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::gpu {

namespace {

float Saturate(float value)
{
    return value != value ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

uint32_t ToUnorm(float value, uint32_t max)
{
    return static_cast<uint32_t>(std::lround(Saturate(value) * static_cast<float>(max)));
}

float FromUnorm(uint32_t value, uint32_t max)
{
    return static_cast<float>(value) / static_cast<float>(max);
}

}  // namespace

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    if (exponent == 0) {
        const float value = std::ldexp(static_cast<float>(mantissa), -24);
        return sign != 0 ? -value : value;
    }
    uint32_t bits = 0;
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (((bits >> 23) & 0xFF) == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent <= 0) {
        if (exponent < -10)
            return sign;
        const uint32_t full = mantissa | 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = full >> shift;
        if ((full >> (shift - 1)) & 1u)
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000u)
        ++half;  // round half up; carries into the exponent as it should
    return static_cast<uint16_t>(sign | half);
}

bool IsTexelFormat(uint32_t format)
{
    switch (format) {
    case kFormatR8G8B8A8Unorm: case kFormatR8G8B8A8UnormSrgb: case kFormatR8G8B8A8Typeless:
    case kFormatB8G8R8A8Unorm: case kFormatR10G10B10A2Unorm: case kFormatR10G10B10A2Typeless:
    case kFormatR16G16B16A16Float: case kFormatR16G16B16A16Typeless: case kFormatR32G32B32A32Float:
    case kFormatR32Float: case kFormatD32Float: case kFormatR32Typeless: case kFormatR16Unorm:
    case kFormatD16Unorm: case kFormatR16Typeless: case kFormatR16G16Unorm: case kFormatR16G16Float:
    case kFormatR16Float: case kFormatR8Unorm: case kFormatR32Uint: case kFormatR8G8B8A8Uint:
    case kFormatR32G32B32A32Uint: case kFormatR16G16Typeless:
        return true;
    default:
        return false;
    }
}

bool IsIntegerTexelFormat(uint32_t format)
{
    return format == kFormatR32Uint || format == kFormatR32Typeless || format == kFormatR8G8B8A8Uint ||
           format == kFormatR32G32B32A32Uint;
}

bool TexelSurface::Load(uint32_t x, uint32_t y, float v[4]) const
{
    if (base == nullptr || x >= width || y >= height)
        return false;
    const uint8_t* p = base + uint64_t{y} * rowPitch + uint64_t{x} * GetFormatInfo(format).bytesPerElement;
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
    uint32_t word = 0;
    uint16_t halves[4] = {};
    switch (format) {
    case kFormatR8G8B8A8Unorm: case kFormatR8G8B8A8UnormSrgb: case kFormatR8G8B8A8Typeless:
        for (int i = 0; i < 4; ++i)
            v[i] = FromUnorm(p[i], 255);
        return true;
    case kFormatB8G8R8A8Unorm:
        v[0] = FromUnorm(p[2], 255);
        v[1] = FromUnorm(p[1], 255);
        v[2] = FromUnorm(p[0], 255);
        v[3] = FromUnorm(p[3], 255);
        return true;
    case kFormatR10G10B10A2Unorm: case kFormatR10G10B10A2Typeless:
        std::memcpy(&word, p, 4);
        v[0] = FromUnorm(word & 0x3FF, 1023);
        v[1] = FromUnorm((word >> 10) & 0x3FF, 1023);
        v[2] = FromUnorm((word >> 20) & 0x3FF, 1023);
        v[3] = FromUnorm(word >> 30, 3);
        return true;
    case kFormatR16G16B16A16Float: case kFormatR16G16B16A16Typeless:
        std::memcpy(halves, p, 8);
        for (int i = 0; i < 4; ++i)
            v[i] = HalfToFloat(halves[i]);
        return true;
    case kFormatR32G32B32A32Float:
        std::memcpy(v, p, 16);
        return true;
    case kFormatR32Float: case kFormatD32Float: case kFormatR32Typeless:
        std::memcpy(v, p, 4);
        return true;
    case kFormatR16Unorm: case kFormatD16Unorm: case kFormatR16Typeless:
        std::memcpy(halves, p, 2);
        v[0] = FromUnorm(halves[0], 65535);
        return true;
    case kFormatR16G16Unorm: case kFormatR16G16Typeless:
        std::memcpy(halves, p, 4);
        v[0] = FromUnorm(halves[0], 65535);
        v[1] = FromUnorm(halves[1], 65535);
        return true;
    case kFormatR16G16Float:
        std::memcpy(halves, p, 4);
        v[0] = HalfToFloat(halves[0]);
        v[1] = HalfToFloat(halves[1]);
        return true;
    case kFormatR16Float:
        std::memcpy(halves, p, 2);
        v[0] = HalfToFloat(halves[0]);
        return true;
    case kFormatR8Unorm:
        v[0] = FromUnorm(p[0], 255);
        return true;
    default:
        return false;
    }
}

bool TexelSurface::Store(uint32_t x, uint32_t y, const float v[4]) const
{
    if (base == nullptr || x >= width || y >= height)
        return false;
    uint8_t* p = base + uint64_t{y} * rowPitch + uint64_t{x} * GetFormatInfo(format).bytesPerElement;
    uint32_t word = 0;
    uint16_t halves[4] = {};
    switch (format) {
    case kFormatR8G8B8A8Unorm: case kFormatR8G8B8A8UnormSrgb: case kFormatR8G8B8A8Typeless:
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(ToUnorm(v[i], 255));
        return true;
    case kFormatB8G8R8A8Unorm:
        p[0] = static_cast<uint8_t>(ToUnorm(v[2], 255));
        p[1] = static_cast<uint8_t>(ToUnorm(v[1], 255));
        p[2] = static_cast<uint8_t>(ToUnorm(v[0], 255));
        p[3] = static_cast<uint8_t>(ToUnorm(v[3], 255));
        return true;
    case kFormatR10G10B10A2Unorm: case kFormatR10G10B10A2Typeless:
        word = ToUnorm(v[0], 1023) | (ToUnorm(v[1], 1023) << 10) | (ToUnorm(v[2], 1023) << 20) | (ToUnorm(v[3], 3) << 30);
        std::memcpy(p, &word, 4);
        return true;
    case kFormatR16G16B16A16Float: case kFormatR16G16B16A16Typeless:
        for (int i = 0; i < 4; ++i)
            halves[i] = FloatToHalf(v[i]);
        std::memcpy(p, halves, 8);
        return true;
    case kFormatR32G32B32A32Float:
        std::memcpy(p, v, 16);
        return true;
    case kFormatR32Float: case kFormatD32Float: case kFormatR32Typeless:
        std::memcpy(p, v, 4);
        return true;
    case kFormatR16Unorm: case kFormatD16Unorm: case kFormatR16Typeless:
        halves[0] = static_cast<uint16_t>(ToUnorm(v[0], 65535));
        std::memcpy(p, halves, 2);
        return true;
    case kFormatR16G16Unorm: case kFormatR16G16Typeless:
        halves[0] = static_cast<uint16_t>(ToUnorm(v[0], 65535));
        halves[1] = static_cast<uint16_t>(ToUnorm(v[1], 65535));
        std::memcpy(p, halves, 4);
        return true;
    case kFormatR16G16Float:
        halves[0] = FloatToHalf(v[0]);
        halves[1] = FloatToHalf(v[1]);
        std::memcpy(p, halves, 4);
        return true;
    case kFormatR16Float:
        halves[0] = FloatToHalf(v[0]);
        std::memcpy(p, halves, 2);
        return true;
    case kFormatR8Unorm:
        p[0] = static_cast<uint8_t>(ToUnorm(v[0], 255));
        return true;
    default:
        return false;
    }
}

bool TexelSurface::StoreRaw(uint32_t x, uint32_t y, const uint32_t v[4]) const
{
    if (base == nullptr || x >= width || y >= height)
        return false;
    uint8_t* p = base + uint64_t{y} * rowPitch + uint64_t{x} * GetFormatInfo(format).bytesPerElement;
    switch (format) {
    case kFormatR32Uint: case kFormatR32Typeless:
        std::memcpy(p, v, 4);
        return true;
    case kFormatR8G8B8A8Uint:
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v[i]);
        return true;
    case kFormatR32G32B32A32Uint:
        std::memcpy(p, v, 16);
        return true;
    default:
        return false;
    }
}

uint32_t SubresourceOf(const Resource& resource, uint32_t mip, uint32_t slice)
{
    const ResourceDesc& desc = resource.GetDesc();
    if (desc.dimension == ResourceDimension::kBuffer)
        return 0;
    return mip + slice * desc.mipLevels;
}

TexelSurface SurfaceOf(Resource* resource, uint32_t mip, uint32_t slice, uint32_t format)
{
    TexelSurface surface;
    if (resource == nullptr || resource->IsBuffer())
        return surface;
    const ResourceDesc& desc = resource->GetDesc();
    const uint32_t slices = desc.dimension == ResourceDimension::kTexture3D ? 1u : desc.depthOrArraySize;
    if (mip >= desc.mipLevels || slice >= slices)
        return surface;
    const uint32_t subresource = SubresourceOf(*resource, mip, slice);
    if (subresource >= resource->SubresourceCount())
        return surface;
    const SubresourceLayout& layout = resource->Layout(subresource);
    const uint32_t used = format != 0 ? format : layout.format;
    // A view may read a typeless or depth resource through a format of the same size.
    if (!IsTexelFormat(used) || GetFormatInfo(used).bytesPerElement != GetFormatInfo(layout.format).bytesPerElement)
        return surface;
    surface.base = resource->Bytes() + layout.offset;
    surface.format = used;
    surface.width = layout.width;
    surface.height = layout.height;
    surface.rowPitch = layout.rowPitch;
    surface.subresource = subresource;
    return surface;
}

ViewRange RangeOfView(const DescriptorRecord& view)
{
    ViewRange range;
    if (view.resource == nullptr)
        return range;
    const ResourceDesc& desc = view.resource->GetDesc();
    const uint32_t slices = desc.dimension == ResourceDimension::kTexture3D ? 1u : desc.depthOrArraySize;
    if (!view.hasDesc || desc.dimension == ResourceDimension::kBuffer) {
        range.mipCount = desc.dimension == ResourceDimension::kBuffer ? 1u : desc.mipLevels;
        range.sliceCount = desc.dimension == ResourceDimension::kBuffer ? 1u : slices;
        return range;
    }
    range.firstMip = static_cast<uint32_t>(view.view.firstElementOrMip);
    const bool shaderResource = view.kind == ViewKind::kShaderResource;
    const uint32_t mips = shaderResource ? view.view.countOrMipLevels : 1u;
    const uint32_t left = range.firstMip < desc.mipLevels ? desc.mipLevels - range.firstMip : 0u;
    range.mipCount = mips == 0 || mips > left ? left : mips;
    range.firstSlice = desc.dimension == ResourceDimension::kTexture3D ? 0u : view.view.firstArraySlice;
    const uint32_t sliceLeft = range.firstSlice < slices ? slices - range.firstSlice : 0u;
    const uint32_t asked = view.view.arraySize;
    range.sliceCount = asked == 0 || asked > sliceLeft ? sliceLeft : asked;
    return range;
}

TexelSurface SurfaceOfView(const DescriptorRecord& view, uint32_t slice)
{
    const ViewRange range = RangeOfView(view);
    const uint32_t format = view.hasDesc ? view.view.format : 0u;
    return SurfaceOf(view.resource, range.firstMip, range.firstSlice + slice, format);
}

}  // namespace host::gpu
