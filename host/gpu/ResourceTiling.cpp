#include "host/gpu/ResourceTiling.h"

#include "host/gpu/DxgiFormat.h"
#include "host/gpu/ResourceLayout.h"

#include <algorithm>

namespace host::gpu {

namespace {

uint32_t CeilDivide(uint32_t value, uint32_t by)
{
    return (value + by - 1) / by;
}

// The shape of one 64 KiB tile in elements (texels, or 4 x 4 blocks).
bool ElementShape(ResourceDimension dimension, uint32_t bytes, TileShape* shape)
{
    struct Shape {
        uint32_t bytes, w2, h2, w3, h3, d3;
    };
    static constexpr Shape kShapes[] = {
        {1, 256, 256, 64, 32, 32}, {2, 256, 128, 32, 32, 32}, {4, 128, 128, 32, 32, 16},
        {8, 128, 64, 32, 16, 16},  {16, 64, 64, 16, 16, 16},
    };
    for (const Shape& s : kShapes) {
        if (s.bytes != bytes)
            continue;
        if (dimension == ResourceDimension::kTexture3D)
            *shape = {s.w3, s.h3, s.d3};
        else if (dimension == ResourceDimension::kTexture1D)
            *shape = {kTileBytes / bytes, 1, 1};
        else
            *shape = {s.w2, s.h2, 1};
        return true;
    }
    return false;
}

}  // namespace

bool ComputeResourceTiling(const ResourceDesc& desc, ResourceTiling* out)
{
    *out = ResourceTiling();
    if (desc.dimension == ResourceDimension::kBuffer || desc.dimension == ResourceDimension::kUnknown ||
        desc.sampleCount > 1 || desc.layout != TextureLayout::k64KbUndefinedSwizzle || desc.width == 0 ||
        desc.height == 0 || desc.depthOrArraySize == 0 || desc.mipLevels == 0)
        return false;
    const FormatInfo format = GetFormatInfo(desc.format);
    TileShape elements;
    if (format.planes != 1 || !ElementShape(desc.dimension, format.bytesPerElement, &elements))
        return false;
    const uint32_t block = format.blockCompressed ? 4 : 1;
    out->shape = {elements.widthInTexels * block,
                  desc.dimension == ResourceDimension::kTexture1D ? 1 : elements.heightInTexels * block,
                  elements.depthInTexels};
    const bool volume = desc.dimension == ResourceDimension::kTexture3D;
    const uint32_t slices = volume ? 1 : desc.depthOrArraySize;
    const uint32_t mips = desc.mipLevels;
    const uint32_t subresourceCount = SubresourceCount(desc);
    if (subresourceCount != slices * mips)
        return false;
    std::vector<SubresourceLayout> layouts(subresourceCount);
    if (LayOutSubresources(desc, 0, subresourceCount, 0, 1, 1, layouts.data()) == 0)
        return false;

    uint32_t standard = 0;
    while (standard < mips) {
        const uint32_t width = std::max<uint64_t>(desc.width >> standard, 1);
        const uint32_t height = std::max(desc.height >> standard, 1u);
        const uint32_t depth = volume ? std::max(uint32_t{desc.depthOrArraySize} >> standard, 1u) : 1;
        if (width < out->shape.widthInTexels || height < out->shape.heightInTexels || depth < out->shape.depthInTexels)
            break;
        ++standard;
    }
    uint64_t packedBytes = 0;
    for (uint32_t mip = standard; mip < mips; ++mip)
        packedBytes += uint64_t{layouts[mip].rowBytes} * layouts[mip].rows * std::max(layouts[mip].depth, 1u);
    const uint32_t packedTiles = static_cast<uint32_t>((packedBytes + kTileBytes - 1) / kTileBytes);

    out->packed.numStandardMips = static_cast<uint8_t>(standard);
    out->packed.numPackedMips = static_cast<uint8_t>(mips - standard);
    out->packed.numTilesForPackedMips = packedTiles;
    out->subresources.resize(subresourceCount);
    uint32_t next = 0;
    for (uint32_t slice = 0; slice < slices; ++slice) {
        for (uint32_t mip = 0; mip < mips; ++mip) {
            SubresourceTiling& tiling = out->subresources[slice * mips + mip];
            if (mip >= standard) {
                tiling.startTileIndexInOverallResource = kPackedMipTiling;
                continue;
            }
            const uint32_t width = std::max<uint64_t>(desc.width >> mip, 1);
            const uint32_t height = std::max(desc.height >> mip, 1u);
            const uint32_t depth = volume ? std::max(uint32_t{desc.depthOrArraySize} >> mip, 1u) : 1;
            tiling.widthInTiles = CeilDivide(width, out->shape.widthInTexels);
            tiling.heightInTiles = static_cast<uint16_t>(CeilDivide(height, out->shape.heightInTexels));
            tiling.depthInTiles = static_cast<uint16_t>(CeilDivide(depth, out->shape.depthInTexels));
            tiling.startTileIndexInOverallResource = next;
            next += tiling.widthInTiles * tiling.heightInTiles * tiling.depthInTiles;
        }
        out->packedStarts.push_back(next);
        next += packedTiles;
    }
    out->packed.startTileIndexInOverallResource = out->packedStarts.empty() ? 0 : out->packedStarts[0];
    out->totalTiles = next;
    return true;
}

}  // namespace host::gpu
