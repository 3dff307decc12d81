#include "host/gpu/ResourceLayout.h"

#include "host/gpu/DxgiFormat.h"

#include <algorithm>
#include <vector>

namespace host::gpu {

namespace {

uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

uint32_t ArraySize(const ResourceDesc& desc)
{
    return desc.dimension == ResourceDimension::kTexture3D ? 1u : desc.depthOrArraySize;
}

}  // namespace

uint32_t SubresourceCount(const ResourceDesc& desc)
{
    if (desc.dimension == ResourceDimension::kBuffer)
        return 1;
    const uint32_t mips = std::max<uint32_t>(1, desc.mipLevels);
    return mips * std::max<uint32_t>(1, ArraySize(desc)) * GetFormatInfo(desc.format).planes;
}

uint64_t LayOutSubresources(const ResourceDesc& desc, uint32_t first, uint32_t count, uint64_t baseOffset,
                            uint32_t pitchAlignment, uint32_t placementAlignment, SubresourceLayout* out)
{
    uint64_t offset = baseOffset;
    uint64_t end = baseOffset;
    if (desc.dimension == ResourceDimension::kBuffer) {
        if (first != 0 || count != 1)
            return 0;
        out[0] = {offset, 0, static_cast<uint32_t>(desc.width), 1, 1, 1, static_cast<uint32_t>(desc.width),
                  static_cast<uint32_t>(desc.width)};
        return desc.width;
    }
    const FormatInfo info = GetFormatInfo(desc.format);
    if (info.bytesPerElement == 0 || desc.width == 0 || first + count > SubresourceCount(desc))
        return 0;
    const uint32_t mips = std::max<uint32_t>(1, desc.mipLevels);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t mip = (first + i) % mips;
        SubresourceLayout& layout = out[i];
        offset = AlignUp(offset, placementAlignment);
        layout.offset = offset;
        layout.format = desc.format;
        layout.width = std::max<uint32_t>(1, static_cast<uint32_t>(desc.width >> mip));
        layout.height = desc.dimension == ResourceDimension::kTexture1D ? 1 : std::max<uint32_t>(1, desc.height >> mip);
        layout.depth = desc.dimension == ResourceDimension::kTexture3D ? std::max<uint32_t>(1, desc.depthOrArraySize >> mip) : 1;
        if (info.blockCompressed) {
            layout.width = static_cast<uint32_t>(AlignUp(layout.width, 4));
            layout.height = static_cast<uint32_t>(AlignUp(layout.height, 4));
            layout.rows = layout.height / 4;
            layout.rowBytes = layout.width / 4 * info.bytesPerElement;
        } else {
            layout.rows = layout.height;
            layout.rowBytes = layout.width * info.bytesPerElement;
        }
        layout.rowPitch = static_cast<uint32_t>(AlignUp(layout.rowBytes, pitchAlignment));
        const uint64_t size = uint64_t{layout.rowPitch} * layout.rows * layout.depth;
        end = offset + size;
        offset = end;
    }
    return end - baseOffset;
}

uint64_t PackedResourceSize(const ResourceDesc& desc)
{
    if (desc.dimension == ResourceDimension::kBuffer)
        return desc.width;
    std::vector<SubresourceLayout> layouts(SubresourceCount(desc));
    return LayOutSubresources(desc, 0, static_cast<uint32_t>(layouts.size()), 0, 1, 16, layouts.data());
}

}  // namespace host::gpu
