// The bindless table's per-frame copy of 16384 occupied slots, against a memcpy of the same
// descriptor bytes on one core.
#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_BindlessUpdateOccupied(benchmark::State& state)
{
    GpuDevice* device = GpuDevice::Create();
    if (device->Initialize(GpuDeviceDesc()) < 0) {
        state.SkipWithError("no device");
        return;
    }
    BindlessDescriptorTable* table = device->GetBindlessTable();
    GpuTexture2DDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.format = 660560;
    desc.bindFlags = kGpuBindShaderResource;
    GpuResource* texture = CreateGpuTexture(desc);
    GpuView* view = CreateShaderResourceView(texture, GpuViewDesc{desc.format});
    for (int32_t slot = table->AllocateSlot(); slot >= 0; slot = table->AllocateSlot())
        table->SetSlot(slot, view);
    for (auto _ : state)
        table->Update();
    state.SetBytesProcessed(int64_t(state.iterations()) * BindlessDescriptorTable::kSlotCount * table->Increment());
    device->Shutdown();
    view->Release();
    texture->Release();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}
BENCHMARK(BM_BindlessUpdateOccupied)->Unit(benchmark::kMicrosecond);

void BM_BindlessPeerMemcpy(benchmark::State& state)
{
    GpuDevice* device = GpuDevice::Create();
    if (device->Initialize(GpuDeviceDesc()) < 0) {
        state.SkipWithError("no device");
        return;
    }
    const size_t bytes = size_t(BindlessDescriptorTable::kSlotCount) * device->GetBindlessTable()->Increment();
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_BindlessPeerMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
