#pragma once
// DeviceViewSource: the GPU device's CPU descriptor heaps as the maker of the views a command
// context's view cache holds (render-target, depth, shader-resource and unordered-access views
// of single mips and slices for the built-in passes). One per command context; the device
// outlives it.
#include "gpu/DescriptorViewCache.h"

class NativeGpuDevice;

class DeviceViewSource final : public DescriptorViewSource {
public:
    explicit DeviceViewSource(NativeGpuDevice* device) : m_device(device) {}

    int32_t CreateView(Kind kind, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) override;
    void FreeView(int32_t index) override;
    host::gpu::CpuDescriptorHandle Handle(int32_t index) const override;

private:
    NativeGpuDevice* m_device;
};
