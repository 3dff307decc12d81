#include "gpu/GpuDevice.h"
#include "gpu/TileMappingQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(GpuDeviceTileMappingTest, ValuesStrictlyIncreaseAndEachMappingIsInEffectAtItsValue)
{
    GpuDevice::SetFatalReport([](int32_t) {});
    GpuDevice* device = GpuDevice::Create();
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    ASSERT_NE(device->GetTileMappingQueue(), nullptr);
    host::gpu::Device* native = device->GetNativeDevice();
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.width = 1 << 20;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    host::gpu::Resource* resource = nullptr;
    ASSERT_EQ(native->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, 0, nullptr, &resource),
              host::gpu::kOk);
    host::gpu::HeapDesc heapDesc;
    heapDesc.sizeInBytes = 1 << 20;
    host::gpu::Heap* heap = nullptr;
    ASSERT_EQ(native->CreateHeap(heapDesc, &heap), host::gpu::kOk);

    const uint32_t tiles = 4;
    uint64_t last = 0;
    for (int i = 0; i < 40; ++i) {
        const uint64_t value = device->UpdateTileMappings(resource, 0, nullptr, nullptr, heap, 1, nullptr, nullptr, &tiles);
        EXPECT_GT(value, last);
        last = value;
    }
    // Nothing to map: no new value, the last one stands.
    EXPECT_EQ(device->UpdateTileMappings(nullptr, 0, nullptr, nullptr, heap, 1, nullptr, nullptr, &tiles), last);
    device->WaitForFence(device->GetTileMappingFence(), nullptr, last);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device->GetTileMappingFence()->GetCompletedValue() < last && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(device->GetTileMappingFence()->GetCompletedValue(), last);
    EXPECT_EQ(resource->TileMappingCount(), 40u);
    EXPECT_EQ(resource->MappedTileCount(), 160u);

    device->Shutdown();
    device->ReleaseNativeDevice();
    EXPECT_EQ(resource->References(), 1u);
    EXPECT_EQ(heap->References(), 1u);
    resource->Release();
    heap->Release();
    GpuDevice::Destroy();
    GpuDevice::SetFatalReport(nullptr);
}

}  // namespace
