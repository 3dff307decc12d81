#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuNativeDesc.h"
#include "host/gpu/DxgiFormat.h"

#include <gtest/gtest.h>

namespace {

GpuBufferDesc Buffer(uint32_t size, uint8_t bind, uint32_t stride = 0, uint8_t raw = 0, uint8_t kind = 1)
{
    GpuBufferDesc desc;
    desc.size = size;
    desc.bindFlags = bind;
    desc.elementStride = stride;
    desc.raw = raw;
    desc.memoryKind = kind;
    return desc;
}

GpuTexture2DDesc Texture2D(uint16_t width, uint16_t height, GpuFormat format, uint8_t kind = 1, uint8_t bind = 0,
                           uint16_t mips = 1, uint16_t slices = 1)
{
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.memoryKind = kind;
    desc.bindFlags = bind;
    desc.mipCount = mips;
    desc.arraySize = slices;
    return desc;
}

TEST(GpuDescValidationTest, BufferRules)
{
    struct Case {
        const char* name;
        GpuBufferDesc desc;
        bool accepted;
        uint64_t gpuSize;
    };
    const Case cases[] = {
        {"constant buffer of 4097", Buffer(4097, kGpuBindConstantBuffer), false, 0},
        {"constant and vertex", Buffer(64, kGpuBindConstantBuffer | kGpuBindVertexBuffer), false, 0},
        {"constant buffer of 4096", Buffer(4096, kGpuBindConstantBuffer), true, 4096},
        {"constant buffer of 100", Buffer(100, kGpuBindConstantBuffer), true, 256},
        {"vertex buffer of 100", Buffer(100, kGpuBindVertexBuffer), true, 128},
        {"structured with vertex bit", Buffer(64, kGpuBindVertexBuffer | kGpuBindShaderResource, 16), false, 0},
        {"structured and raw", Buffer(64, kGpuBindShaderResource, 16, 1), false, 0},
        {"structured read-write", Buffer(100, kGpuBindShaderResource | kGpuBindUnorderedAccess, 16), true, 100},
        {"raw unstructured", Buffer(100, kGpuBindShaderResource, 0, 1), true, 128},
        {"kind 9", Buffer(64, kGpuBindVertexBuffer, 0, 0, 9), false, 0},
        {"kind 6 structured", Buffer(64, kGpuBindShaderResource, 16, 0, 6), false, 0},
        {"kind 6", Buffer(64, kGpuBindUnorderedAccess, 0, 0, 6), true, 128},
        {"kind 5", Buffer(64, kGpuBindVertexBuffer, 0, 0, 5), false, 0},
        {"kind 8", Buffer(64, kGpuBindVertexBuffer, 0, 0, 8), true, 128},
        {"rounding past 32 bits", Buffer(0xFFFFFF90u, kGpuBindShaderResource), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateBufferDesc(c.desc), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(GetBufferGpuSize(c.desc), c.gpuSize) << c.name;
        }
    }
}

TEST(GpuDescValidationTest, TextureRules)
{
    GpuTextureCubeDesc cube;
    cube.edgeSize = 16;
    cube.format = 0xA1450;
    cube.arraySize = 12;
    EXPECT_TRUE(ValidateTextureCubeDesc(cube));
    cube.arraySize = 8;
    EXPECT_FALSE(ValidateTextureCubeDesc(cube));

    EXPECT_TRUE(ValidateTexture2DDesc(Texture2D(64, 64, 0x14130, 9)));
    EXPECT_TRUE(ValidateTexture2DDesc(Texture2D(64, 64, 0x4130, 9)));  // the short code of the same format
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0x14130, 9, kGpuBindRenderTarget)));
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0x14130, 9, kGpuBindDepthStencil)));
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0x14130, 9, 0, 2)));
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0x14130, 9, 0, 1, 2)));
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0xA1450, 9)));
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(64, 64, 0xA1450, 6)));
    EXPECT_TRUE(ValidateTexture2DDesc(Texture2D(64, 64, 0x49150, 7, kGpuBindDepthStencil)));
    EXPECT_TRUE(ValidateTexture2DDesc(Texture2D(64, 64, 0x49150, 8, kGpuBindDepthStencil)));

    GpuTexture3DDesc volume;
    volume.width = volume.height = volume.depth = 8;
    volume.format = 0xA1450;
    volume.memoryKind = 9;
    EXPECT_FALSE(ValidateTexture3DDesc(volume));
    GpuTexture1DDesc line;
    line.width = 8;
    line.format = 0xA1450;
    line.memoryKind = 6;
    EXPECT_FALSE(ValidateTexture1DDesc(line));
    line.memoryKind = 1;
    EXPECT_TRUE(ValidateTexture1DDesc(line));
}

// The 32-bit size rules wrapped on descriptions this large and under-allocated them.
TEST(GpuDescValidationTest, TexturesLargerThanThirtyTwoBitsAreRefused)
{
    EXPECT_TRUE(ValidateTexture2DDesc(Texture2D(16384, 16384, 0xA1450)));          // 1 GiB
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(16384, 16384, 0xE6470)));         // 4 GiB
    EXPECT_FALSE(ValidateTexture2DDesc(Texture2D(8192, 8192, 0xA1450, 1, 0, 1, 32)));  // 8 GiB of slices
    GpuTexture3DDesc volume;
    volume.width = 2048;
    volume.height = 2048;
    volume.depth = 1024;
    volume.format = 0xA1450;  // 16 GiB
    EXPECT_FALSE(ValidateTexture3DDesc(volume));
    volume.depth = 128;  // 2 GiB
    EXPECT_TRUE(ValidateTexture3DDesc(volume));
    GpuTextureCubeDesc cube;
    cube.edgeSize = 16384;
    cube.format = 0xA1450;
    cube.arraySize = 6;  // 6 GiB
    EXPECT_FALSE(ValidateTextureCubeDesc(cube));
    GpuTexture1DDesc line;
    line.width = 65535;
    line.arraySize = 65535;
    line.format = 0xE6470;  // 64 GiB
    EXPECT_FALSE(ValidateTexture1DDesc(line));
}

TEST(GpuDescValidationTest, NativeDescriptionsAndClearValues)
{
    host::gpu::ResourceDesc native;
    host::gpu::ClearValue clear;
    EXPECT_TRUE(BuildResourceDesc(Texture2D(32, 16, 0x49150, 1, kGpuBindDepthStencil), true, &native, &clear));
    EXPECT_EQ(clear.format, static_cast<uint32_t>(host::gpu::kFormatD32Float));
    EXPECT_EQ(clear.depth, 0.0f);
    EXPECT_EQ(native.format, 40u);
    EXPECT_EQ(native.flags, host::gpu::kResourceFlagAllowDepthStencil | host::gpu::kResourceFlagDenyShaderResource);

    EXPECT_TRUE(BuildResourceDesc(Texture2D(32, 16, 0x29140, 1, kGpuBindDepthStencil | kGpuBindShaderResource), true,
                                  &native, &clear));
    EXPECT_EQ(clear.format, static_cast<uint32_t>(host::gpu::kFormatD16Unorm));
    EXPECT_EQ(clear.depth, 1.0f);
    EXPECT_EQ(native.flags, host::gpu::kResourceFlagAllowDepthStencil);
    EXPECT_TRUE(BuildResourceDesc(Texture2D(32, 16, 0xF9260, 1, kGpuBindDepthStencil), true, &native, &clear));
    EXPECT_EQ(clear.format, static_cast<uint32_t>(host::gpu::kFormatD32FloatS8X24Uint));
    EXPECT_FALSE(BuildResourceDesc(Texture2D(32, 16, 0x49150, 1, kGpuBindDepthStencil | kGpuBindRenderTarget), true,
                                   &native, &clear));
    EXPECT_FALSE(BuildResourceDesc(Texture2D(32, 16, 0xA1450, 1, kGpuBindRenderTarget | kGpuBindUnorderedAccess), true,
                                   &native, nullptr));
    EXPECT_EQ(native.flags, host::gpu::kResourceFlagAllowRenderTarget | host::gpu::kResourceFlagAllowUnorderedAccess);

    GpuTextureCubeDesc cube;
    cube.edgeSize = 64;
    cube.mipCount = 3;
    cube.arraySize = 12;
    cube.format = 0xA1450;
    BuildResourceDesc(cube, true, &native, nullptr);
    EXPECT_EQ(native.dimension, host::gpu::ResourceDimension::kTexture2D);
    EXPECT_EQ(native.height, 64u);
    EXPECT_EQ(native.depthOrArraySize, 12);
    EXPECT_EQ(native.mipLevels, 3);
    GpuTexture3DDesc volume;
    volume.width = 8;
    volume.height = 4;
    volume.depth = 2;
    volume.format = 0xD6380;
    BuildResourceDesc(volume, false, &native, nullptr);
    EXPECT_EQ(native.dimension, host::gpu::ResourceDimension::kTexture3D);
    EXPECT_EQ(native.depthOrArraySize, 2);
    EXPECT_EQ(native.format, static_cast<uint32_t>(host::gpu::kFormatR32G32B32A32Float));
    BuildResourceDesc(volume, true, &native, nullptr);
    EXPECT_EQ(native.format, static_cast<uint32_t>(host::gpu::kFormatR32G32B32Float));

    const host::gpu::ResourceDesc buffer = BuildResourceDesc(Buffer(100, kGpuBindConstantBuffer));
    EXPECT_EQ(buffer.dimension, host::gpu::ResourceDimension::kBuffer);
    EXPECT_EQ(buffer.width, 256u);
    EXPECT_EQ(buffer.layout, host::gpu::TextureLayout::kRowMajor);
}

}  // namespace
