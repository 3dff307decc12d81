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

}  // namespace
