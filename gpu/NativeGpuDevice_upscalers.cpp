// The vendor upscalers of the native device: the frame-generation framework its vendor's
// adapters go through, and the two libraries made after the native device.
#include "gpu/NativeGpuDevice.h"

#include "gpu/FsrUpscaler.h"
#include "gpu/StreamlineUpscaler.h"
#include "gpu/XessUpscaler.h"

#include <memory>

StreamlineUpscaler* NativeGpuDevice::Framework() const
{
    return m_framework != nullptr && GetUpscaler(StreamlineUpscaler::kKind) == m_framework ? m_framework : nullptr;
}

host::gpu::Factory* NativeGpuDevice::CreateFrameworkFactory(uint32_t applicationValue)
{
    if (Framework() == nullptr) {
        auto framework = std::make_unique<StreamlineUpscaler>();
        // A framework that cannot start is dropped: the device goes on without it.
        if (!framework->Initialize(m_graphicsApi, applicationValue))
            return nullptr;
        m_framework = framework.get();
        SetUpscaler(StreamlineUpscaler::kKind, std::move(framework));
    }
    return m_framework->CreateFactory();
}

void NativeGpuDevice::ReleaseFrameworkFactory()
{
    if (StreamlineUpscaler* framework = Framework())
        framework->ReleaseFactory();
}

host::gpu::Device* NativeGpuDevice::CreateFrameworkDevice(host::gpu::Adapter* adapter, uint32_t featureLevel)
{
    StreamlineUpscaler* framework = Framework();
    return framework != nullptr ? framework->CreateDevice(adapter, featureLevel) : nullptr;
}

void NativeGpuDevice::CreateVendorUpscalers()
{
    auto fsr = std::make_unique<FsrUpscaler>();
    if (fsr->Initialize(m_graphicsApi, m_native))
        SetUpscaler(FsrUpscaler::kKind, std::move(fsr));
    auto xess = std::make_unique<XessUpscaler>();
    if (xess->Initialize(m_graphicsApi, m_native))
        SetUpscaler(XessUpscaler::kKind, std::move(xess));
}
