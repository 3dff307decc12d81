#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/MappingLock.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"

#include <gtest/gtest.h>

namespace {

class GpuTextureMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = GpuDevice::Create();
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    }
    void TearDown() override
    {
        if (texture != nullptr)
            texture->Release();
        EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }
    GpuDevice* device = nullptr;
    GpuResource* texture = nullptr;
};

TEST_F(GpuTextureMappingTest, PackedRowsOfADefaultTextureAreReSpacedAndReachTheGpu)
{
    GpuTexture2DDesc desc;
    desc.width = 100;
    desc.height = 3;
    desc.format = 0xA1450;  // R8G8B8A8_UNORM
    desc.bindFlags = kGpuBindShaderResource;
    texture = CreateGpuTexture(desc);
    ASSERT_NE(texture, nullptr);
    auto* impl = static_cast<GpuTextureImpl*>(texture->Implementation());
    GpuMappedLayout layout;
    auto* data = static_cast<uint8_t*>(GpuTexture::MapSubresource(texture, 0, kMapWrite, &layout));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(layout.address, data);
    EXPECT_EQ(layout.rowPitch, 400u);
    EXPECT_EQ(layout.depthPitch, 1200u);
    EXPECT_EQ(impl->PendingWrites().load(), 1u);
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 0, kMapRead, &layout), nullptr);
    EXPECT_EQ(layout.address, nullptr);
    EXPECT_EQ(layout.rowPitch, 0u);
    for (uint32_t i = 0; i < 1200; ++i)
        data[i] = static_cast<uint8_t>(i * 13 + i / 400);
    GpuTexture::UnmapSubresource(texture, 0);
    EXPECT_EQ(impl->PendingWrites().load(), 0u);
    EXPECT_EQ(impl->Subresource(0)->lock.load(), 1);

    for (int frame = 0; frame < 2; ++frame) {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    ASSERT_TRUE(device->GetNativeDevice()->GetScheduler().WaitIdle());
    host::gpu::Resource* gpu = impl->NativeResource();
    const host::gpu::SubresourceLayout& placed = gpu->Layout(0);
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t x = 0; x < 400; ++x) {
            const uint32_t i = row * 400 + x;
            ASSERT_EQ(gpu->Bytes()[placed.offset + uint64_t{row} * placed.rowPitch + x], static_cast<uint8_t>(i * 13 + i / 400))
                << row << " " << x;
        }
    // A subresource past the end is refused with a zeroed layout.
    layout.rowPitch = 7;
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 1, kMapWrite, &layout), nullptr);
    EXPECT_EQ(layout.rowPitch, 0u);
}

TEST_F(GpuTextureMappingTest, AReadBackTextureShowsSliceZeroTwoFramesLaterAndRefusesOtherSlices)
{
    GpuTexture2DDesc desc;
    desc.width = 100;
    desc.height = 3;
    desc.arraySize = 2;
    desc.format = 0xA1450;  // R8G8B8A8_UNORM
    desc.bindFlags = kGpuBindShaderResource;
    desc.cpuAccessFlags = kGpuCpuAccessReadBack;
    texture = CreateGpuTexture(desc);
    ASSERT_NE(texture, nullptr);
    auto* impl = static_cast<GpuTextureImpl*>(texture->Implementation());
    ASSERT_NE(impl->ReadBackResource(0), nullptr);
    EXPECT_EQ(impl->ReadBackResource(0)->ByteSize(), 3u * 512u);
    GpuMappedLayout layout;
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 0, kMapRead, &layout), nullptr);
    for (uint32_t index = 0; index < 2; ++index) {
        auto* data = static_cast<uint8_t*>(GpuTexture::MapSubresource(texture, index, kMapWrite, &layout));
        ASSERT_NE(data, nullptr);
        for (uint32_t i = 0; i < 1200; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + index);
        GpuTexture::UnmapSubresource(texture, index);
    }
    for (int frame = 0; frame < 4; ++frame) {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    ASSERT_TRUE(device->GetNativeDevice()->GetScheduler().WaitIdle());
    const auto* read = static_cast<const uint8_t*>(GpuTexture::MapSubresource(texture, 0, kMapRead, &layout));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(layout.rowPitch, 400u);
    EXPECT_EQ(layout.depthPitch, 1200u);
    for (uint32_t i = 0; i < 1200; ++i)
        ASSERT_EQ(read[i], static_cast<uint8_t>(i * 7)) << i;
    GpuTexture::UnmapSubresource(texture, 0);
    EXPECT_EQ(impl->Subresource(0)->lock.load(), 1);
    // Slice 1 is not in the read-back buffers: its read is refused and leaves its lock idle.
    layout.rowPitch = 9;
    EXPECT_EQ(GpuTexture::MapSubresource(texture, 1, kMapRead, &layout), nullptr);
    EXPECT_EQ(layout.address, nullptr);
    EXPECT_EQ(layout.rowPitch, 0u);
    EXPECT_EQ(impl->Subresource(1)->lock.load(), 1);
}

}  // namespace
