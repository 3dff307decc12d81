#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuMemoryStatistics.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

namespace {

TEST(GpuResourceCreationTest, WithoutADeviceNothingIsCreated)
{
    ASSERT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(CreateGpuVertexBuffer(224, 0x101), nullptr);
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);
}

TEST(GpuResourceCreationTest, BuffersLiveOnTheNativeDevice)
{
    GpuDevice* device = GpuDevice::Create();
    GpuDevice::SetPresentPacing(false);
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Device* native = device->GetNativeDevice();
    ASSERT_NE(native, nullptr);
    const uint64_t accounted = GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer);

    GpuResource* constants = CreateGpuConstantBuffer(96, 0x401, 2);
    ASSERT_NE(constants, nullptr);
    EXPECT_TRUE(constants->IsLive());
    auto* implementation = static_cast<GpuBufferImpl*>(constants->Implementation());
    ASSERT_NE(implementation->NativeResource(), nullptr);
    EXPECT_EQ(implementation->NativeResource()->ByteSize(), 256u);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer), accounted + 256);
    EXPECT_EQ(native->LiveObjectCount(), 1u);

    // A refused description creates nothing and leaves nothing charged.
    EXPECT_EQ(CreateGpuConstantBuffer(5000, 0x401, 2), nullptr);
    EXPECT_EQ(CreateGpuVertexBuffer(224, 0x109), nullptr);  // memory kind 9
    EXPECT_EQ(native->LiveObjectCount(), 1u);

    constants->Release();  // no release queue here: destroyed at once
    EXPECT_EQ(native->LiveObjectCount(), 0u);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer), accounted);
    EXPECT_EQ(native->GetValidator().ErrorCount(), 0u);
    device->ShutdownFirstStep();
    device->ShutdownSecondStep();
    GpuDevice::Destroy();
    GpuDevice::SetPresentPacing(true);
}

}  // namespace
