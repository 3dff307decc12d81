// Adapter choice and driver checks of the native device. The software device offers one adapter
// with no vendor driver to check; its profile answers the capability check.
#include "gpu/NativeGpuDevice.h"

#include "host/gpu/Device.h"

Result NativeGpuDevice::EnumerateAdapters()
{
    return kResultOk;
}

Result NativeGpuDevice::SelectAdapter()
{
    return kResultOk;
}

Result NativeGpuDevice::CheckDriver()
{
    return kResultOk;
}

void NativeGpuDevice::EstimateThroughput() {}

Result NativeGpuDevice::CheckCapabilities()
{
    return m_native->Profile().meetsCapabilityCheck ? kResultOk : kResultGraphicsCardNotSupported;
}
