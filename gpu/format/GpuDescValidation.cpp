#include "gpu/format/GpuDescValidation.h"

#include "gpu/format/GpuSizeRules.h"

namespace {

constexpr uint64_t kLargest32 = 0xFFFFFFFFull;

// Kinds 6 and 9 are refused for textures (kind 9 has one 2D form, checked by the 2D rule).
bool TextureKindRefused(uint8_t kind)
{
    return kind == 0 || kind > 9 || kind == 6 || kind == 9;
}

}  // namespace

uint64_t GetBufferGpuSize(const GpuBufferDesc& desc)
{
    if (desc.elementStride != 0)
        return desc.size;
    const uint64_t alignment = (desc.bindFlags & kGpuBindConstantBuffer) != 0 ? 256 : 128;
    return (uint64_t{desc.size} + alignment - 1) / alignment * alignment;
}

bool ValidateBufferDesc(const GpuBufferDesc& desc)
{
    if ((desc.bindFlags & kGpuBindConstantBuffer) != 0 && (desc.size > 4096 || desc.bindFlags != kGpuBindConstantBuffer))
        return false;
    if (desc.elementStride != 0 &&
        ((desc.bindFlags & ~(kGpuBindShaderResource | kGpuBindUnorderedAccess)) != 0 || desc.raw != 0))
        return false;
    if (desc.memoryKind == 0 || desc.memoryKind > 9 || desc.memoryKind == 9 ||
        desc.memoryKind == ToByte(GpuMemoryKind::External))
        return false;
    if (desc.memoryKind == 6 && desc.elementStride != 0)
        return false;
    return GetBufferGpuSize(desc) <= kLargest32;
}

bool ValidateTexture1DDesc(const GpuTexture1DDesc& desc)
{
    return !TextureKindRefused(desc.memoryKind) && GetTextureSize(desc) <= kLargest32;
}

bool ValidateTexture2DDesc(const GpuTexture2DDesc& desc)
{
    if (desc.memoryKind == 9) {
        const bool oneForm = (desc.bindFlags & (kGpuBindRenderTarget | kGpuBindDepthStencil)) == 0 && desc.mipCount == 1 &&
                             desc.arraySize == 1 && WidenGpuFormat(desc.format) == kGpuFormatR8Uint;
        if (!oneForm)
            return false;
    } else if (TextureKindRefused(desc.memoryKind)) {
        return false;
    }
    return GetTextureSize(desc) <= kLargest32;
}

bool ValidateTexture3DDesc(const GpuTexture3DDesc& desc)
{
    return !TextureKindRefused(desc.memoryKind) && GetTextureSize(desc) <= kLargest32;
}

bool ValidateTextureCubeDesc(const GpuTextureCubeDesc& desc)
{
    return !TextureKindRefused(desc.memoryKind) && desc.arraySize % 6 == 0 && GetTextureSize(desc) <= kLargest32;
}
