#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/heap/GpuQuerySlot.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/input/InputLayoutCache.h"
#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuMemoryStatistics.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

namespace {

GpuBufferDesc BufferDesc(uint32_t size, uint8_t kind, uint8_t bind)
{
    GpuBufferDesc desc;
    desc.size = size;
    desc.memoryKind = kind;
    desc.bindFlags = bind;
    return desc;
}

TEST(GpuResourceCreationTest, WithoutADeviceNothingIsCreated)
{
    ASSERT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(CreateGpuVertexBuffer(BufferDesc(224, 1, kGpuBindVertexBuffer), 0), nullptr);
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);
}

TEST(GpuResourceCreationTest, BuffersLiveOnTheNativeDevice)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Device* native = device->GetNativeDevice();
    ASSERT_NE(native, nullptr);
    const uint64_t accounted = GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer);
    // The device's own queues, lists, fences and heaps.
    const uint32_t deviceObjects = native->LiveObjectCount();

    GpuResource* constants = CreateGpuConstantBuffer(BufferDesc(96, 1, kGpuBindConstantBuffer), 2);
    ASSERT_NE(constants, nullptr);
    EXPECT_TRUE(constants->IsLive());
    auto* implementation = static_cast<GpuBufferImpl*>(constants->Implementation());
    ASSERT_NE(implementation->NativeResource(), nullptr);
    EXPECT_EQ(implementation->NativeResource()->ByteSize(), 256u);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer), accounted + 256);
    // The buffer and the memory block the allocator placed it in.
    EXPECT_EQ(native->LiveObjectCount(), deviceObjects + 2);

    // A refused description creates nothing and leaves nothing charged.
    EXPECT_EQ(CreateGpuConstantBuffer(BufferDesc(5000, 1, kGpuBindConstantBuffer), 2), nullptr);
    EXPECT_EQ(CreateGpuVertexBuffer(BufferDesc(224, 9, kGpuBindVertexBuffer), 0), nullptr);  // memory kind 9
    EXPECT_EQ(CreateGpuVertexBuffer(BufferDesc(0, 1, kGpuBindVertexBuffer), 0), nullptr);  // no bytes
    EXPECT_EQ(native->LiveObjectCount(), deviceObjects + 2);

    constants->Release();  // no release queue here: destroyed at once
    EXPECT_EQ(native->LiveObjectCount(), deviceObjects);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(2, GpuObjectKind::kBuffer), accounted);
    EXPECT_EQ(native->GetValidator().ErrorCount(), 0u);
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

}  // namespace

namespace {

TEST(GpuDeviceTest, StartUpMakesTheTablesCachesAndPools)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    EXPECT_EQ(device->GetShaderNameTable(ShaderNameKind::kConstantBuffer).Capacity(), 160);
    EXPECT_EQ(device->GetShaderNameTable(ShaderNameKind::kTexture).Capacity(), 512);
    EXPECT_EQ(device->GetShaderNameTable(ShaderNameKind::kSampler).Capacity(), 64);
    EXPECT_EQ(device->GetShaderNameTable(ShaderNameKind::kSampler).GetId("g_Sampler"), 0);
    ASSERT_NE(device->GetInputLayoutCache(), nullptr);
    const VertexElement position[1] = {{0, 0, 0x23, 0}};
    InputLayout* layout = device->GetInputLayoutCache()->Acquire(position, 1);
    ASSERT_NE(layout, nullptr);
    CpuDescriptorPool* views = device->GetDescriptorPool(host::gpu::DescriptorHeapType::kRtv);
    ASSERT_NE(views, nullptr);
    const int32_t slot = views->Allocate(1);
    // The main window's two back buffers and its scene target hold the first three.
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(device->GetQueryManager()->AllocateQuery(QueryManager::kTimestampPool), 0);
    // A binary-occlusion query gives the frame's predication buffer a page.
    const int32_t occlusion = device->GetQueryManager()->AllocateQuery(QueryManager::kBinaryOcclusionPool);
    // The frame end's per-frame check follows the pool.
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_EQ(device->GetQueryManager()->Capacity(), 1u);
    EXPECT_NE(device->GetQueryManager()->PredicationBuffer(0), nullptr);
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_NE(device->GetQueryManager()->PredicationBuffer(1), nullptr);
    device->GetQueryManager()->FreeQuery(occlusion);
    layout->Release();
    views->Free(slot);
    device->Shutdown();
    EXPECT_EQ(device->GetShaderNameTable(ShaderNameKind::kConstantBuffer).Capacity(), 0);
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);
}

TEST(GpuResourceCreationTest, OnlyBinaryOcclusionQueriesAreMadeEachWithItsOwnSlotOfPoolTwo)
{
    EXPECT_EQ(CreateGpuQuery(GpuQueryDesc{GpuQueryDesc::kBinaryOcclusion}), nullptr);  // no device
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    for (uint32_t kind : {0u, 1u, 2u, 3u, 5u})
        EXPECT_EQ(CreateGpuQuery(GpuQueryDesc{kind}), nullptr) << kind;
    GpuObject* query = CreateGpuQuery(GpuQueryDesc{GpuQueryDesc::kBinaryOcclusion});
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(IsKindOf(&GpuQuerySlot::s_runtimeType, query));
    const int32_t index = static_cast<GpuQuerySlot*>(query)->Index();
    EXPECT_EQ(static_cast<uint32_t>(index) >> 28, 2u);
    EXPECT_EQ(GpuLiveList::Tail(), query);
    GpuObject* second = CreateGpuQuery(GpuQueryDesc{GpuQueryDesc::kBinaryOcclusion});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<GpuQuerySlot*>(second)->Index(), index);
    second->Release();
    query->Release();
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

}  // namespace
