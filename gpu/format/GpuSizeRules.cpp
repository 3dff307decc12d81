#include "gpu/format/GpuSizeRules.h"

#include <algorithm>

namespace {

uint32_t MipExtent(uint32_t size, uint32_t mip)
{
    return mip >= 32 ? 1 : std::max<uint32_t>(1, size >> mip);
}

uint64_t RowPitch64(GpuFormat format, uint32_t width, uint32_t mip)
{
    const GpuFormat full = WidenGpuFormat(format);
    const uint64_t bpp = GpuFormatBitsPerTexel(full);
    const uint64_t w = MipExtent(width, mip);
    if (IsBlockGpuFormat(full))
        return (4 * bpp * ((w + 3) & ~uint64_t{3}) / 8 + 3) & ~uint64_t{3};
    return (bpp * w / 8 + 3) & ~uint64_t{3};
}

uint64_t SliceSize64(GpuFormat format, uint32_t width, uint32_t height, uint32_t mip)
{
    const uint64_t h = MipExtent(height, mip);
    const uint64_t rows = IsBlockGpuFormat(WidenGpuFormat(format)) ? (h + 3) / 4 : h;
    return RowPitch64(format, width, mip) * rows;
}

uint64_t SubresourceSize64(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mip)
{
    return (SliceSize64(format, width, height, mip) * MipExtent(depth, mip) + 7) & ~uint64_t{7};
}

uint64_t MipChainSize(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mips)
{
    uint64_t total = 0;
    for (uint32_t mip = 0; mip < mips; ++mip)
        total += SubresourceSize64(format, width, height, depth, mip);
    return total;
}

}  // namespace

uint32_t GetRowPitch(GpuFormat format, uint32_t width, uint32_t mip)
{
    return static_cast<uint32_t>(RowPitch64(format, width, mip));
}

uint32_t GetSliceSize(GpuFormat format, uint32_t width, uint32_t height, uint32_t mip)
{
    return static_cast<uint32_t>(SliceSize64(format, width, height, mip));
}

uint32_t GetSubresourceSize(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mip)
{
    return static_cast<uint32_t>(SubresourceSize64(format, width, height, depth, mip));
}

uint64_t GetTextureSize(const GpuTexture1DDesc& desc)
{
    return MipChainSize(desc.format, desc.width, 1, 1, desc.mipCount) * desc.arraySize;
}

uint64_t GetTextureSize(const GpuTexture2DDesc& desc)
{
    return MipChainSize(desc.format, desc.width, desc.height, 1, desc.mipCount) * desc.arraySize;
}

uint64_t GetTextureSize(const GpuTexture3DDesc& desc)
{
    return MipChainSize(desc.format, desc.width, desc.height, desc.depth, desc.mipCount);
}

uint64_t GetTextureSize(const GpuTextureCubeDesc& desc)
{
    return MipChainSize(desc.format, desc.edgeSize, desc.edgeSize, 1, desc.mipCount) * desc.arraySize;
}

GpuFormat SubstituteGpuFormat(GpuFormat format, bool rgb96Usable)
{
    const GpuFormat full = WidenGpuFormat(format);
    if (rgb96Usable || ((full >> 4) & 0xF) != 8)
        return format;
    return (full & 0xF000) | kGpuFormatR32G32B32A32Typeless;
}

GpuUploadFootprint GetUploadFootprint(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mip,
                                      bool rgb96Usable)
{
    const GpuFormat used = SubstituteGpuFormat(format, rgb96Usable);
    const bool block = IsBlockGpuFormat(WidenGpuFormat(used));
    GpuUploadFootprint footprint;
    footprint.dxgiFormat = GpuFormatToDxgi(used);
    footprint.width = MipExtent(width, mip);
    footprint.height = MipExtent(height, mip);
    footprint.depth = MipExtent(depth, mip);
    if (block) {
        footprint.width = (footprint.width + 3) & ~3u;
        footprint.height = (footprint.height + 3) & ~3u;
    }
    footprint.rows = block ? footprint.height / 4 : footprint.height;
    footprint.rowPitch = (GetRowPitch(used, width, mip) + 255) & ~255u;
    footprint.unalignedRowPitch = GetRowPitch(format, width, mip);
    return footprint;
}
