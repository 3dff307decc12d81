#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

TEST(UnorderedAccessDescriptorTest, StructuredBufferViewsTakeARawTypelessCompanion)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    CpuDescriptorPool* pool = device->GetDescriptorPool(host::gpu::DescriptorHeapType::kCbvSrvUav);
    ASSERT_NE(pool, nullptr);

    host::gpu::ViewDesc structured;
    structured.viewDimension = 1;
    structured.structureByteStride = 12;
    structured.firstElementOrMip = 4;
    structured.countOrMipLevels = 10;
    const int32_t index = device->CreateUnorderedAccessDescriptor(nullptr, structured);
    ASSERT_GE(index, 0);
    const auto* records = reinterpret_cast<const host::gpu::DescriptorRecord*>(pool->GetCpuHandle(index).ptr);
    EXPECT_EQ(records[0].kind, host::gpu::ViewKind::kUnorderedAccess);
    EXPECT_EQ(records[0].view.structureByteStride, 12u);
    EXPECT_EQ(records[1].kind, host::gpu::ViewKind::kUnorderedAccess);
    EXPECT_EQ(records[1].view.format, 39u);  // R32_TYPELESS
    EXPECT_EQ(records[1].view.firstElementOrMip, 12u);
    EXPECT_EQ(records[1].view.countOrMipLevels, 30u);
    EXPECT_EQ(records[1].view.structureByteStride, 0u);
    EXPECT_EQ(records[1].view.flags, 1u);

    // A typed view takes one descriptor: the next single slot is the one after it.
    host::gpu::ViewDesc typed;
    typed.viewDimension = 1;
    typed.format = 42;
    const int32_t first = device->CreateUnorderedAccessDescriptor(nullptr, typed);
    const int32_t second = device->CreateUnorderedAccessDescriptor(nullptr, typed);
    ASSERT_GE(first, 0);
    EXPECT_EQ(second, first + 1);
    pool->Free(index);
    pool->Free(first);
    pool->Free(second);

    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}
